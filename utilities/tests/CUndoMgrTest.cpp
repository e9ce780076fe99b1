#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gApplied;
std::vector<int> gDirtyCalls;
int gChangeCalls = 0;

void OnDirty(int dirty, void* data)
{
    gDirtyCalls.push_back(dirty);
    EXPECT_EQ(data, &gDirtyCalls);
}
void OnChange() { ++gChangeCalls; }

// A named record; Apply logs "name-" (undo) or "name+" (redo) and tries to
// record a new record, which the manager must refuse meanwhile.
class FakeAtom : public CUndoAtom
{
public:
    FakeAtom(std::string name, CUndoMgr* manager = nullptr) : m_name(std::move(name)), m_manager(manager) {}
    CUndoAtom* Clone() override { return new FakeAtom(*this); }
    void Apply(bool redo) override
    {
        gApplied.push_back(m_name + (redo ? "+" : "-"));
        if (m_manager)
        {
            auto* inner = new FakeAtom("inner");
            EXPECT_EQ(m_manager->AddUndoNode(inner), -1);
            delete inner;
        }
    }
    void GetUndoText(char* buffer, unsigned size) override { std::snprintf(buffer, size, "%s", m_name.c_str()); }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    CUndoMgr* m_manager;
};

// The records from oldest to newest.
std::vector<std::string> Names(const CUndoMgr& mgr)
{
    std::vector<std::string> v;
    for (std::int64_t id = 1; id <= mgr.LastUndoNodeID(); ++id)
        if (auto* atom = dynamic_cast<FakeAtom*>(mgr.GetUndoNodeByID(id)))
            v.push_back(atom->name());
    return v;
}

// One new set holding the named records.
void AddSet(CUndoMgr& mgr, std::initializer_list<const char*> names)
{
    mgr.NextUndoSet();
    for (const char* n : names)
        mgr.AddUndoNode(new FakeAtom(n, &mgr));
}

class UndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gApplied.clear();
        gDirtyCalls.clear();
        gChangeCalls = 0;
    }
};
}

TEST_F(UndoTest, RecordsGetTheSetNumberAndTheNextId)
{
    CUndoMgr mgr;
    auto* first = new FakeAtom("a");
    EXPECT_EQ(first->GetUndoSetID(), -1);
    EXPECT_EQ(mgr.AddUndoNode(first), 1);
    EXPECT_EQ(first->GetUndoSetID(), 1);
    EXPECT_EQ(first->GetNodeID(), 1);
    EXPECT_TRUE(mgr.NextUndoSet());
    EXPECT_FALSE(mgr.NextUndoSet()) << "the new set is still empty";
    EXPECT_EQ(mgr.CurrentUndoID(), 2);
    FakeAtom local("b");
    EXPECT_EQ(mgr.AddUndoNode(local), 2);
    EXPECT_EQ(local.GetNodeID(), -1) << "the caller's record is left alone";
    CUndoAtom* stored = mgr.GetUndoNodeByID(2);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &local);
    EXPECT_EQ(stored->GetUndoSetID(), 2);
    EXPECT_EQ(mgr.GetLastNode(), stored);
    EXPECT_TRUE(mgr.AtomInList(first));
    EXPECT_FALSE(mgr.AtomInList(&local));
    EXPECT_EQ(mgr.GetUndoNodeByID(9), nullptr);
    EXPECT_EQ(mgr.AddUndoNode(static_cast<CUndoAtom*>(nullptr)), -1);
}

TEST_F(UndoTest, BaseRecordCloneKeepsTheSetNumberOnly)
{
    CUndoMgr mgr;
    CUndoAtom base;
    mgr.AddUndoNode(base);
    CUndoAtom* stored = mgr.GetLastNode();
    CUndoAtom* copy = stored->Clone();
    EXPECT_EQ(copy->GetUndoSetID(), 1);
    EXPECT_EQ(copy->GetNodeID(), -1);
    char text[4] = {'x', 'x', 'x', 'x'};
    copy->GetUndoText(text, sizeof(text));
    EXPECT_EQ(std::string(text, 4), std::string(4, '\0'));
    delete copy;
}

TEST_F(UndoTest, UndoAndRedoApplyWholeSetsInOppositeOrders)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a1"});
    AddSet(mgr, {"b1", "b2", "b3"});
    mgr.Undo();
    EXPECT_EQ(gApplied, (std::vector<std::string>{"b3-", "b2-", "b1-"}));
    EXPECT_TRUE(mgr.CanUndo());
    EXPECT_TRUE(mgr.CanRedo());
    gApplied.clear();
    mgr.Redo();
    EXPECT_EQ(gApplied, (std::vector<std::string>{"b1+", "b2+", "b3+"}));
    EXPECT_FALSE(mgr.CanRedo());
    gApplied.clear();
    mgr.Undo();
    mgr.Undo();
    mgr.Undo();   // nothing left
    EXPECT_EQ(gApplied, (std::vector<std::string>{"b3-", "b2-", "b1-", "a1-"}));
    EXPECT_FALSE(mgr.CanUndo());
    EXPECT_FALSE(mgr.IsUndoInProgress());
    EXPECT_EQ(mgr.GetDisableUndoCount(), 0);
}

TEST_F(UndoTest, AddingDiscardsTheRedoPart)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a"});
    AddSet(mgr, {"b"});
    mgr.Undo();
    AddSet(mgr, {"c"});
    EXPECT_EQ(Names(mgr), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(mgr.CanRedo());
}

TEST_F(UndoTest, TrimmingDropsWholeOldestSets)
{
    CUndoMgr mgr(3);
    AddSet(mgr, {"a1", "a2"});
    AddSet(mgr, {"b1"});
    AddSet(mgr, {"c1"});
    EXPECT_EQ(Names(mgr), (std::vector<std::string>{"b1", "c1"}));
    mgr.Undo();
    mgr.Undo();
    EXPECT_EQ(gApplied, (std::vector<std::string>{"c1-", "b1-"})) << "the position was on the last index";

    CUndoMgr none(0);
    AddSet(none, {"x1", "x2"});
    AddSet(none, {"y1", "y2"});
    EXPECT_EQ(Names(none), (std::vector<std::string>{"y1", "y2"})) << "the newest set is never trimmed";
}

// The dirty state must never say clean while the document differs from the saved file.
TEST_F(UndoTest, SavedPositionFollowsTrimming)
{
    CUndoMgr mgr(2);
    AddSet(mgr, {"a"});
    mgr.OnSave();   // the file holds a
    AddSet(mgr, {"b"});
    AddSet(mgr, {"c"});   // trims a
    ASSERT_EQ(Names(mgr), (std::vector<std::string>{"b", "c"}));
    mgr.Undo();           // document: a + b
    EXPECT_EQ(mgr.Dirty(), 1);
    mgr.Undo();           // document: a, as saved
    EXPECT_EQ(mgr.Dirty(), 0);
    mgr.Redo();
    EXPECT_EQ(mgr.Dirty(), 1);
}

TEST_F(UndoTest, ASavedStateThatWasTrimmedAwayIsNeverCleanAgain)
{
    CUndoMgr mgr(1);
    // Never saved: the clean state is the empty document.
    AddSet(mgr, {"a"});
    AddSet(mgr, {"b"});   // trims a: the empty document cannot come back
    mgr.Undo();           // document: a
    EXPECT_EQ(mgr.Dirty(), 1);
    mgr.OnSave();
    EXPECT_EQ(mgr.Dirty(), 0);
}

TEST_F(UndoTest, ASavedStateInTheDiscardedRedoPartIsGone)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a"});
    AddSet(mgr, {"b"});
    mgr.OnSave();   // the file holds a + b
    mgr.Undo();
    AddSet(mgr, {"c"});   // b is discarded; c takes its index
    mgr.Undo();
    mgr.Redo();           // document: a + c
    EXPECT_EQ(mgr.Dirty(), 1);
}

TEST_F(UndoTest, DirtyAfterSaveAddUndoRedo)
{
    CUndoMgr mgr;
    mgr.SetDirtyStatusCallback(OnDirty, &gDirtyCalls);
    mgr.SetSetDirtyCallback(OnChange);
    mgr.OnSave();
    AddSet(mgr, {"a"});
    mgr.Undo();
    EXPECT_EQ(mgr.Dirty(), 0);
    EXPECT_EQ(gDirtyCalls, (std::vector<int>{1, 0}));
    mgr.Redo();
    EXPECT_EQ(mgr.Dirty(), 1);
    EXPECT_EQ(gDirtyCalls, (std::vector<int>{1, 0, 1}));
    EXPECT_GT(gChangeCalls, 0);
}

TEST_F(UndoTest, SavedAfterOneActionThenUndoneCompletelyIsDirty)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a"});
    mgr.OnSave();
    mgr.Undo();
    EXPECT_EQ(mgr.Dirty(), 1) << "the file holds a, the document does not";
    mgr.Redo();
    EXPECT_EQ(mgr.Dirty(), 0);
}

TEST_F(UndoTest, DirtyCallbacks)
{
    CUndoMgr mgr;
    mgr.SetDirtyStatusCallback(OnDirty, &gDirtyCalls);
    mgr.SetSetDirtyCallback(OnChange);
    mgr.SetDirty(0);
    EXPECT_TRUE(gDirtyCalls.empty()) << "no change, no dirty-status call";
    EXPECT_EQ(gChangeCalls, 1);
    mgr.ForceSetDirty(0);
    EXPECT_EQ(gDirtyCalls, (std::vector<int>{0}));
    AddSet(mgr, {"a"});
    EXPECT_EQ(gDirtyCalls, (std::vector<int>{0, 1}));
    mgr.ClearUndoHistory();
    EXPECT_EQ(gDirtyCalls, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(mgr.NumUndoNodes(), 0);
    EXPECT_EQ(mgr.CurrentUndoID(), 1) << "the set number is kept";
    FakeAtom local("b");
    EXPECT_EQ(mgr.AddUndoNode(local), 2) << "node ids continue";
    mgr.SetDirtyStatusCallback(nullptr, nullptr);
    mgr.SetSetDirtyCallback(nullptr);
}

TEST_F(UndoTest, DisabledAddingStoresNothing)
{
    CUndoMgr mgr;
    mgr.DisableNewUndos();
    EXPECT_EQ(mgr.CanAddUndoNodes(), 0);
    FakeAtom local("a");
    EXPECT_EQ(mgr.AddUndoNode(local), -1);
    auto* heap = new FakeAtom("b");
    EXPECT_EQ(mgr.AddUndoNode(heap), -1);
    delete heap;   // not taken over
    mgr.EnableNewUndos();
    mgr.EnableNewUndos();
    EXPECT_EQ(mgr.GetDisableUndoCount(), 0);
    EXPECT_EQ(mgr.NumUndoNodes(), 0);
    // During Undo and Redo each FakeAtom tries to record and is refused.
    AddSet(mgr, {"c"});
    mgr.Undo();
    mgr.Redo();
    EXPECT_EQ(mgr.NumUndoNodes(), 1);
}

TEST_F(UndoTest, SetNames)
{
    CUndoMgr mgr;
    EXPECT_FALSE(mgr.NextUndoSet("first"));   // current set 1 is still empty
    EXPECT_FALSE(mgr.NextUndoSet("second")) << "no new set without a record in between";
    EXPECT_STREQ(mgr.GetUndoSetName(1), "second");
    mgr.AddUndoNode(new FakeAtom("a"));
    EXPECT_TRUE(mgr.NextUndoSet("Move Clips"));
    mgr.AddUndoNode(new FakeAtom("b"));
    EXPECT_STREQ(mgr.GetUndoSetName(), "Move Clips");
    EXPECT_EQ(mgr.GetRedoSetName(), nullptr);
    mgr.Undo();
    EXPECT_STREQ(mgr.GetUndoSetName(), "second");
    EXPECT_STREQ(mgr.GetRedoSetName(), "Move Clips");
    mgr.SetUndoSetName(7, "later");
    mgr.SetUndoSetName(5, "earlier");
    EXPECT_STREQ(mgr.GetUndoSetName(5), "earlier");
    EXPECT_STREQ(mgr.GetUndoSetName(7), "later");
    EXPECT_STREQ(mgr.GetUndoSetName(2), "Move Clips");
    EXPECT_EQ(mgr.GetUndoSetName(3), nullptr);
    mgr.SetUndoSetName(7, "");
    EXPECT_EQ(mgr.GetUndoSetName(7), nullptr);
    mgr.FreezeUndoSet();
    mgr.SetCurrentUndoSetName("ignored");
    EXPECT_FALSE(mgr.NextUndoSet("ignored"));
    mgr.UnfreezeUndoSet();
    EXPECT_STREQ(mgr.GetUndoSetName(2), "Move Clips");
}

TEST_F(UndoTest, UndoAndRedoTexts)
{
    CUndoMgr mgr;
    char text[16];
    mgr.GetCurrentUndoText(text, sizeof(text));
    EXPECT_EQ(text[0], '\0');
    AddSet(mgr, {"a"});
    AddSet(mgr, {"b1", "b2"});
    mgr.GetCurrentUndoText(text, sizeof(text));
    EXPECT_STREQ(text, "b2");
    mgr.Undo();
    mgr.Undo();
    mgr.GetCurrentRedoText(text, sizeof(text));
    EXPECT_STREQ(text, "a");
    mgr.Redo();
    mgr.GetCurrentRedoText(text, sizeof(text));
    EXPECT_STREQ(text, "b2") << "the last record of the next set";
    mgr.GetCurrentUndoText(nullptr, 4);
    mgr.GetCurrentRedoText(text, 0);
}

TEST_F(UndoTest, FreezerCollectsEverythingIntoOneNamedSet)
{
    CUndoMgr mgr;
    AddSet(mgr, {"before"});
    {
        CUndoSetFreezer outer(&mgr, "Split Clips");
        mgr.AddUndoNode(new FakeAtom("x1"));
        {
            CUndoSetFreezer inner(&mgr, "inner name");
            EXPECT_FALSE(mgr.NextUndoSet());
            mgr.AddUndoNode(new FakeAtom("x2"));
        }
        EXPECT_TRUE(mgr.UndoSetsFrozen());
        mgr.AddUndoNode(new FakeAtom("x3"));
    }
    EXPECT_FALSE(mgr.UndoSetsFrozen());
    EXPECT_STREQ(mgr.GetUndoSetName(), "Split Clips");
    mgr.Undo();
    EXPECT_EQ(gApplied, (std::vector<std::string>{"x3-", "x2-", "x1-"}));
}

TEST_F(UndoTest, FreezerAroundNothingLeavesNoEmptySet)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a"});
    const std::int64_t before = mgr.CurrentUndoID();
    {
        CUndoSetFreezer freezer(&mgr, "Nothing Happens");
        EXPECT_EQ(mgr.CurrentUndoID(), before + 1);
    }
    EXPECT_EQ(mgr.CurrentUndoID(), before);
    EXPECT_EQ(mgr.GetUndoSetName(static_cast<int>(before + 1)), nullptr);
    AddSet(mgr, {"b"});
    EXPECT_EQ(mgr.GetLastNode()->GetUndoSetID(), before + 1) << "the next action gets its own set";
    CUndoSetFreezer noManager(nullptr, "x");
}

TEST_F(UndoTest, DeleteCurrentUndoSetIfEmpty)
{
    CUndoMgr mgr;
    EXPECT_FALSE(mgr.DeleteCurrentUndoSetIfEmpty()) << "set 1 is never deleted";
    AddSet(mgr, {"a"});
    EXPECT_FALSE(mgr.DeleteCurrentUndoSetIfEmpty()) << "the current set has records";
    mgr.NextUndoSet("empty");
    EXPECT_TRUE(mgr.DeleteCurrentUndoSetIfEmpty());
    EXPECT_EQ(mgr.CurrentUndoID(), 1);
    EXPECT_TRUE(mgr.NextUndoSet()) << "set 1 has records: a new set starts";
}

TEST_F(UndoTest, DeletingASetKeepsThePositionInRange)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a"});
    AddSet(mgr, {"b1", "b2"});
    mgr.NextUndoSet("c");
    mgr.AddUndoNode(new FakeAtom("c"));
    mgr.OnSave();   // the file holds a, b, c
    mgr.DeleteUndoEventsByID(3);
    EXPECT_EQ(Names(mgr), (std::vector<std::string>{"a", "b1", "b2"}));
    EXPECT_TRUE(mgr.CanUndo());
    EXPECT_FALSE(mgr.CanRedo());
    EXPECT_EQ(mgr.GetUndoSetName(), nullptr) << "set 2 has no name; no read past the end";
    char text[8];
    mgr.GetCurrentUndoText(text, sizeof(text));
    EXPECT_STREQ(text, "b2");
    mgr.Undo();
    EXPECT_EQ(gApplied, (std::vector<std::string>{"b2-", "b1-"}));
    mgr.Redo();
    EXPECT_EQ(mgr.Dirty(), 0) << "the document is as saved: deleting history changed nothing in it";

    // Deleting a set that lies between the position and the saved position
    // leaves no way back to the saved state.
    mgr.Undo();
    mgr.OnSave();   // the file holds a (plus c, whose record is gone)
    mgr.Redo();
    mgr.DeleteUndoEventsByID(2);
    EXPECT_EQ(Names(mgr), (std::vector<std::string>{"a"}));
    EXPECT_EQ(mgr.Dirty(), 1);
    mgr.UpdateDirtyStatus();
    EXPECT_EQ(mgr.Dirty(), 1);
    mgr.DeleteUndoEventsByID(42);
    EXPECT_EQ(mgr.NumUndoNodes(), 1);
}

TEST_F(UndoTest, DeleteAllNodesAfterNode)
{
    CUndoMgr mgr;
    AddSet(mgr, {"a"});
    AddSet(mgr, {"b"});
    AddSet(mgr, {"c"});
    CUndoAtom* b = mgr.GetUndoNodeByID(2);
    mgr.DeleteAllNodesAfterNode(b);
    EXPECT_EQ(Names(mgr), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(mgr.CurrentUndoID(), 2);
    EXPECT_FALSE(mgr.CanRedo());
    AddSet(mgr, {"d"});
    EXPECT_EQ(mgr.GetLastNode()->GetUndoSetID(), 3) << "a new action gets a set of its own";
    FakeAtom stranger("s");
    mgr.DeleteAllNodesAfterNode(&stranger);
    mgr.DeleteAllNodesAfterNode(nullptr);
    EXPECT_EQ(mgr.NumUndoNodes(), 3);
}
