#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Registers for a fixed list of numbers and records every delivery; an
// optional action runs inside Notify.
class Recorder : public Observer
{
public:
    Recorder(std::string name, Log& log, std::vector<int> numbers)
        : m_name(std::move(name)), m_log(log), m_numbers(std::move(numbers))
    {
    }

    void NotificationsWanted(Observable* from) override
    {
        ++asked;
        switch (m_numbers.size())
        {
        case 1: from->RegisterObservations(this, m_numbers[0], -1); break;
        case 2: from->RegisterObservations(this, m_numbers[0], m_numbers[1], -1); break;
        case 3: from->RegisterObservations(this, m_numbers[0], m_numbers[1], m_numbers[2], -1); break;
        default: from->RegisterObservations(this, -1); break;
        }
    }

    void Notify(int message, void* data, Observable* from) override
    {
        m_log.push_back(m_name + ":" + std::to_string(message));
        lastData = data;
        lastFrom = from;
        if (onNotify)
            onNotify(message, from);
    }

    int asked = 0;
    void* lastData = nullptr;
    Observable* lastFrom = nullptr;
    std::function<void(int, Observable*)> onNotify;

private:
    std::string m_name;
    Log& m_log;
    std::vector<int> m_numbers;
};
}

TEST(Observable, DeliversToRegisteredNumbersInRegistrationOrder)
{
    Observable subject;
    Log log;
    Recorder a("a", log, {7, 4, 7});
    Recorder b("b", log, {4});
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    EXPECT_EQ(a.asked, 1);

    int payload = 0;
    subject.SendNotification(4, &payload);
    subject.SendNotification(7, nullptr);
    subject.SendNotification(5, nullptr);   // nobody registered
    EXPECT_EQ(log, (Log{"a:4", "b:4", "a:7"})) << "7 registered twice in one call counts once";
    EXPECT_EQ(a.lastFrom, &subject);
    EXPECT_EQ(b.lastData, &payload);
}

TEST(Observable, SkipsNegativeNumbersAndStopsAtMinusOne)
{
    Observable subject;
    Log log;
    struct Odd : Observer
    {
        Log& log;
        explicit Odd(Log& l) : log(l) {}
        void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, -5, 3, -1, 9); }
        void Notify(int message, void*, Observable*) override { log.push_back(std::to_string(message)); }
    } odd(log);
    subject.AddObserver(&odd);
    subject.SendNotification(3, nullptr);
    subject.SendNotification(9, nullptr);
    EXPECT_EQ(log, (Log{"3"}));
}

TEST(Observable, AddingTwiceRegistersOnce)
{
    Observable subject;
    Log log;
    Recorder a("a", log, {1});
    subject.AddObserver(&a);
    subject.AddObserver(&a);
    EXPECT_EQ(a.asked, 2);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"a:1"}));
    subject.AddObserver(nullptr);
}

TEST(Observable, RemovedObserverHearsNothingMore)
{
    Observable subject;
    Log log;
    Recorder a("a", log, {1, 2});
    Recorder b("b", log, {1});
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    subject.RemoveObserver(&a);
    subject.RemoveObserver(&a);   // not registered: nothing happens
    subject.SendNotification(1, nullptr);
    subject.SendNotification(2, nullptr);
    EXPECT_EQ(log, (Log{"b:1"}));
    subject.AddObserver(&a);
    EXPECT_EQ(a.asked, 2) << "a real re-add asks again";
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"b:1", "b:1", "a:1"}));
}

TEST(Observable, SelfRemovalDuringDeliveryTakesEffectAtOnceAndForGood)
{
    Observable subject;
    Log log;
    Recorder a("a", log, {1});
    Recorder b("b", log, {1});
    a.onNotify = [&](int message, Observable* from) {
        if (message == 1)
        {
            from->RemoveObserver(&a);
            // A nested delivery on the same number skips a from now on.
            from->SendNotification(1, nullptr);
        }
    };
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "b:1"}));
    log.clear();
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"b:1"})) << "gone once the outermost delivery ended";
}

TEST(Observable, RemoveThenAddInsideDeliveryCancelsTheRemoval)
{
    Observable subject;
    Log log;
    Recorder first("first", log, {1});
    Recorder later("later", log, {1});
    first.onNotify = [&](int, Observable* from) {
        from->RemoveObserver(&later);
        from->AddObserver(&later);
    };
    subject.AddObserver(&first);
    subject.AddObserver(&later);
    ASSERT_EQ(later.asked, 1);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(later.asked, 1) << "taken back without asking again";
    EXPECT_EQ(log, (Log{"first:1", "later:1"})) << "still called later in the same delivery";
    log.clear();
    first.onNotify = nullptr;
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"first:1", "later:1"}));
}

TEST(Observable, RemovedTwiceAndAddedOnceInsideDeliveryStaysRemoved)
{
    Observable subject;
    Log log;
    Recorder first("first", log, {1});
    Recorder later("later", log, {1});
    first.onNotify = [&](int, Observable* from) {
        from->RemoveObserver(&later);
        from->RemoveObserver(&later);
        from->AddObserver(&later);
    };
    subject.AddObserver(&first);
    subject.AddObserver(&later);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"first:1"}));
}

TEST(Observable, ObserverAddedDuringDeliveryWaitsForTheNextOne)
{
    Observable subject;
    Log log;
    Recorder first("first", log, {1});
    Recorder newcomer("new", log, {1, 2});
    first.onNotify = [&](int message, Observable* from) {
        if (message == 1 && newcomer.asked == 0)
        {
            from->AddObserver(&newcomer);
            from->SendNotification(2, nullptr);   // a new number inside a delivery
        }
    };
    subject.AddObserver(&first);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"first:1", "new:2"}));
    log.clear();
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"first:1", "new:1"}));
}

TEST(Observable, RemoveAllObserversInsideDeliveryIsDeferred)
{
    Observable subject;
    Log log;
    Recorder a("a", log, {1});
    Recorder b("b", log, {1});
    a.onNotify = [&](int, Observable* from) { from->RemoveAllObservers(); };
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"a:1"}));
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"a:1"}));
    subject.AddObserver(&b);
    EXPECT_EQ(b.asked, 2);
    subject.SendNotification(1, nullptr);
    EXPECT_EQ(log, (Log{"a:1", "b:1"}));
}
