/*
 * Checks how a list of bound member functions behaves when raised: entries run in the order they
 * were added, an entry added twice runs twice, and a removal takes away one equal entry. The
 * listeners append to a shared record of calls, so one comparison covers both order and count.
 * Further cases cover a listener destroyed before the raise and a callback that edits the list
 * while it runs.
 */
#include "platform/multicast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The base lets a holder of a raw pointer learn whether a shared listener still lives. The record
// is not owned and must be set before a callback runs.
struct Listener : std::enable_shared_from_this<Listener> {
    Listener(std::vector<std::string>* o = nullptr, std::string n = {}) : out(o), name(std::move(n)) {}
    std::vector<std::string>* out;
    std::string name;
    void a() { out->push_back(name + ".a"); }
    void b() { out->push_back(name + ".b"); }
};

} // namespace

TEST(ActionList, AppendsRaisesInOrderAndRemovesTheLastEqualEntry)
{
    std::vector<std::string> calls;
    Listener x(&calls, "x"), y(&calls, "y");
    platform::ActionList list;
    list.raise(); // an empty list does nothing

    auto xa = platform::Action::bind<&Listener::a>(&x);
    list += xa;
    list += platform::Action::bind<&Listener::b>(&x);
    list += platform::Action::bind<&Listener::a>(&y);
    list += xa;
    list.raise();
    EXPECT_EQ((std::vector<std::string>{"x.a", "x.b", "y.a", "x.a"}), calls);

    // Same object and function are equal; same object, other function is not.
    EXPECT_TRUE(xa == platform::Action::bind<&Listener::a>(&x));
    EXPECT_FALSE(xa == platform::Action::bind<&Listener::b>(&x));
    EXPECT_FALSE(xa == platform::Action::bind<&Listener::a>(&y));

    calls.clear();
    // Removing the first match instead would leave x.b, y.a, x.a.
    list -= xa;                                       // the last one goes, the first stays
    list -= platform::Action::bind<&Listener::b>(&y); // absent: nothing happens
    list.raise();
    EXPECT_EQ((std::vector<std::string>{"x.a", "x.b", "y.a"}), calls);
    EXPECT_EQ(3u, list.size());
}

TEST(ActionList, ACallbackWhoseObjectIsGoneIsSkipped)
{
    std::vector<std::string> calls;
    platform::ActionList list;
    auto kept = std::make_shared<Listener>();
    kept->out = &calls;
    kept->name = "kept";
    {
        auto gone = std::make_shared<Listener>();
        gone->out = &calls;
        gone->name = "gone";
        // The only owner ends here, while the list still holds the entry.
        list += platform::Action::bind<&Listener::a>(gone.get());
    }
    list += platform::Action::bind<&Listener::a>(kept.get());
    list.raise();
    EXPECT_EQ((std::vector<std::string>{"kept.a"}), calls);
}

TEST(ActionList, ACallbackMayChangeTheListWhileItIsRaised)
{
    platform::ActionList list;
    int calls = 0;
    struct SelfRemover {
        platform::ActionList* list;
        int* calls;
        void run()
        {
            // The first raise counts 1 and empties the list, so the second adds nothing.
            ++*calls;
            *list -= platform::Action::bind<&SelfRemover::run>(this);
        }
    } remover{&list, &calls};
    list += platform::Action::bind<&SelfRemover::run>(&remover);
    list.raise();
    list.raise();
    EXPECT_EQ(1, calls);
}
