/*
 * Pins down how Observable delivers writes: every set, even of an equal value, calls each handler
 * in the order it was added, and copies are handles onto one shared value and handler list. A
 * Subscription ends its handler when destroyed or overwritten, keeps it through a move, and may
 * outlive its variable. The last tests fix what handlers may do in the middle of a write: cancel a
 * neighbour, add a handler, write again, or free the variable itself.
 */
#include "widgets/observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cellora {
namespace {

TEST(Observable, EveryWriteNotifiesInOrderAlsoTheSameValue) {
    Observable<std::string> var("默认 (黑色文字)");
    std::vector<std::string> heard;
    var.add_handler([&](const std::string& v) { heard.push_back("a:" + v); });
    var.add_handler([&](const std::string& v) { heard.push_back("b:" + v); });

    // Writing the value already held still calls both handlers, in the order they were added.
    var.set("默认 (黑色文字)");
    var.set("白色 (白色文字)");

    EXPECT_EQ(heard, (std::vector<std::string>{"a:默认 (黑色文字)", "b:默认 (黑色文字)",
                                               "a:白色 (白色文字)", "b:白色 (白色文字)"}));
    EXPECT_EQ(var.get(), "白色 (白色文字)");
}

TEST(Observable, CopiesShareOneValueAndOneHandlerList) {
    Observable<bool> var(false);
    // A copy is a second handle: a handler added through the const copy hears writes made through
    // the original.
    const Observable<bool> copy = var;
    int writes = 0;
    copy.add_handler([&](const bool&) { ++writes; });
    var.set(true);
    EXPECT_TRUE(copy.get());
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(copy.same_as(var));
    EXPECT_FALSE(Observable<bool>(true).same_as(var));
}

TEST(Observable, SubscriptionEndsWhenDestroyedWhicheverGoesFirst) {
    int writes = 0;
    auto var = std::make_unique<Observable<int>>(0);
    {
        const Subscription sub = var->subscribe([&](const int&) { ++writes; });
        var->set(1);
    }
    var->set(2);
    EXPECT_EQ(writes, 1);

    // The variable goes first: the subscription's end must not touch it.
    Subscription late = var->subscribe([&](const int&) { ++writes; });
    // Once the variable is destroyed, cancelling the subscription, even twice, must do nothing.
    var.reset();
    late.cancel();
    late.cancel();
    EXPECT_EQ(writes, 1);
}

TEST(Observable, MovedSubscriptionKeepsListening) {
    Observable<int> var(0);
    int writes = 0;
    Subscription moved;
    {
        Subscription sub = var.subscribe([&](const int&) { ++writes; });
        moved = std::move(sub);
    }
    var.set(1);
    EXPECT_EQ(writes, 1);
    moved = Subscription();
    var.set(2);
    EXPECT_EQ(writes, 1);
}

TEST(Observable, HandlersMayRewriteCancelAndAddDuringAWrite) {
    Observable<int> var(0);
    std::vector<std::string> heard;
    // A listener that deletes its neighbour's registration, like a handler
    // that closes a widget bound to the same variable.
    auto victim = std::make_unique<Subscription>();
    var.add_handler([&](const int& v) {
        heard.push_back("first " + std::to_string(v));
        victim.reset();
        if (v == 1)
            var.add_handler([&](const int& w) { heard.push_back("new " + std::to_string(w)); });
    });
    *victim = var.subscribe([&](const int& v) { heard.push_back("victim " + std::to_string(v)); });
    var.add_handler([&](const int& v) {
        heard.push_back("last " + std::to_string(v));
        if (v == 1) var.set(5); // a handler that corrects the value writes again
    });

    var.set(1);

    // Trace: the first handler cancels the victim, which is then skipped, and adds "new", which is
    // not called for 1; "last 1" writes 5, a nested write that runs first, last and new; when it
    // returns, the write of 1 calls nobody else.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "last 1", "first 5", "last 5", "new 5"}));
    EXPECT_EQ(var.get(), 5);
}

TEST(Observable, HandlerMayDropTheLastHandleOfItsOwnVariable) {
    auto var = std::make_unique<Observable<int>>(0);
    bool after = false;
    var->add_handler([&](const int&) { var.reset(); });
    var->add_handler([&](const int&) { after = true; });
    var->set(1); // must not touch the freed handle
    EXPECT_TRUE(after);
    EXPECT_EQ(var, nullptr);
}

} // namespace
} // namespace cellora
