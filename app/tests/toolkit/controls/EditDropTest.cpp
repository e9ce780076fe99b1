#include "ControlsTestSupport.h"

#include "controls/GuiEditDrop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A list that answers what the test scripted, as a user would choose.
struct ScriptedList : GuiDropdownList
{
    explicit ScriptedList(std::function<std::int64_t(ScriptedList&)> pick) : choose(std::move(pick)) {}
    void AddItemText(const juce::String& text, std::int64_t data, bool selected) override
    {
        texts.add(text);
        datas.push_back(data);
        if (selected)
            selectedData = data;
    }
    void SortItems() override { sorted = true; }
    std::int64_t ShowDropdown(juce::Rectangle<int>) override
    {
        shown = true;
        return choose(*this);
    }
    void CloseDropdown() override { closed = true; }
    bool IsShown() const override { return false; }

    std::function<std::int64_t(ScriptedList&)> choose;
    juce::StringArray texts;
    std::vector<std::int64_t> datas;
    std::int64_t selectedData = -1;
    bool sorted = false, shown = false, closed = false;
};

struct DropFixture
{
    explicit DropFixture(std::function<std::int64_t(ScriptedList&)> pick)
        : drop(new GuiEditDrop(70, 150, "mdgeneric-drop", nullptr, juce::Font(13.0f), juce::Font(13.0f), 0xFFFFFFFF,
                               false)),
          observer({kNotifyDropChoice})
    {
        SetDropdownListFactory([this, pick](GuiEditDrop&) {
            auto list = std::make_unique<ScriptedList>(pick);
            last = list.get();
            return list;
        });
        drop->AddObserver(&observer);
        drop->AddItem("Low", false, 10, -1);
        drop->AddItem("Mid", true, 20, -1);
        drop->AddItem("High", false, 30, -1);
    }
    ~DropFixture()
    {
        SetDropdownListFactory({});
        if (drop)
        {
            drop->RemoveObserver(&observer);
            delete drop;
        }
    }
    GuiEditDrop* drop;
    RecordingObserver observer;
    ScriptedList* last = nullptr;
};
}

TEST(GuiEditDrop, ChoosingAnItem)
{
    DropFixture f([](ScriptedList& list) {
        EXPECT_EQ(list.selectedData, 20) << "the current choice is marked in the list";
        return std::int64_t(30);
    });
    EXPECT_EQ(f.drop->GetEditTextString(), "Mid");
    f.drop->DropDown();
    ASSERT_NE(f.last, nullptr);
    EXPECT_TRUE(f.last->shown);
    EXPECT_TRUE(f.last->sorted);
    EXPECT_EQ(f.last->texts.size(), 3);
    EXPECT_EQ(f.drop->GetEditTextString(), "High");
    EXPECT_EQ(f.drop->GetSelectedData(), 30);
    EXPECT_EQ(f.observer.messages, std::vector<int>{kNotifyDropChoice});
    EXPECT_EQ(f.observer.datas, std::vector<int>{70});
    EXPECT_FALSE(f.drop->IsListOpen());
}

TEST(GuiEditDrop, CancellingChangesNothing)
{
    DropFixture f([](ScriptedList&) { return std::int64_t(-1); });
    f.drop->DropDown();
    EXPECT_EQ(f.drop->GetEditTextString(), "Mid");
    EXPECT_EQ(f.drop->GetSelectedData(), 20);
    EXPECT_TRUE(f.observer.messages.empty());
    f.drop->Disable();
    f.last = nullptr;
    f.drop->DropDown();
    EXPECT_EQ(f.last, nullptr) << "a disabled control shows no list";
}

TEST(GuiEditDrop, KeysMoveTheChoice)
{
    DropFixture f([](ScriptedList&) { return std::int64_t(-1); });
    const juce::KeyPress none;
    EXPECT_TRUE(f.drop->HandleKey(false, 40, 0, 0, none));
    EXPECT_EQ(f.drop->GetSelectedData(), 30);
    EXPECT_EQ(f.drop->GetEditTextString(), "High");
    f.drop->HandleKey(false, 40, 0, 0, none); // already the last: no change, no notice
    EXPECT_EQ(f.observer.Count(kNotifyDropChoice), 1);
    f.drop->HandleKey(false, 38, 0, 0, none);
    f.drop->HandleKey(false, 38, 0, 0, none);
    EXPECT_EQ(f.drop->GetEditTextString(), "Low");
    EXPECT_EQ(f.observer.Count(kNotifyDropChoice), 3);
    // The edit part's key records move it too.
    TEditKeyNotification down;
    down.keyCode = juce::KeyPress::downKey;
    f.drop->Notify(24, &down, f.drop->GetEditPart());
    EXPECT_TRUE(down.handled);
    EXPECT_EQ(f.drop->GetSelectedData(), 20);
}

TEST(GuiEditDrop, DeletedDuringTheDropDownGoesAfterIt)
{
    bool deletedInside = false;
    GuiEditDrop* drop = nullptr;
    DropFixture f([&](ScriptedList&) {
        // The owner closes its panel while the list is open.
        drop->RemoveObserver(&f.observer);
        GuiEditDrop::Destroy(drop);
        deletedInside = true;
        return std::int64_t(-1);
    });
    drop = f.drop;
    f.drop = nullptr; // the control now deletes itself
    juce::Component::SafePointer<GuiEditDrop> watch(drop);
    drop->DropDown();
    EXPECT_TRUE(deletedInside);
    EXPECT_NE(watch.getComponent(), nullptr) << "still alive right after the list returned";
    ctltest::RunMessageLoop(500, [&] { return watch.getComponent() == nullptr; });
    EXPECT_EQ(watch.getComponent(), nullptr);
}

TEST(GuiEditDrop, ItemsFromAWorkerReachTheMessageThread)
{
    DropFixture f([](ScriptedList&) { return std::int64_t(-1); });
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            f.drop->AddItem("W" + juce::String(i), i == 19, 100 + i, -1);
    });
    worker.join();
    EXPECT_EQ(f.drop->GetItemCount(), 3) << "nothing touched the list on the worker";
    ctltest::RunMessageLoop(500, [&] { return f.drop->GetItemCount() == 23; });
    EXPECT_EQ(f.drop->GetItemCount(), 23);
    EXPECT_EQ(f.drop->GetItemTextAt(22), "W19");
    EXPECT_EQ(f.drop->GetEditTextString(), "W19");
    EXPECT_EQ(f.drop->GetSelectedData(), 119);
}
