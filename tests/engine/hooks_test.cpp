/*
 * Checks how a pass over one of the hook stores behaves when callbacks stop it, borrow the hooks
 * or change the store under it. The pass fixes its list of keys at the start, then for each key
 * takes the callback out, runs it with no borrow held and puts it back into a free entry. Taking
 * it out is what lets a callback use the hooks freely, but it also means that a callback can come
 * back under another key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hooks.h"

namespace duskmire {
namespace {

// Runs the blocker store as the world's is_tile_free does: stop at the first false.
std::vector<size_t> run_blockers(const Shared<Hooks>& hooks) {
    std::vector<size_t> answers;
    run_hooks(hooks, &Hooks::blocker_hooks, [&](Hooks::BlockerHook& hook) {
        // Stored before the test, so the false answer that ends the pass is the last element.
        answers.push_back(hook(0, 0));
        return answers.back() != 0;
    });
    return answers;
}

TEST(RunHooks, VisitsKeysInAscendingOrder) {
    auto hooks = Shared<Hooks>::make();
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        hooks.borrow_mut()->material_set_hooks.insert(
            [&order, i](int32_t, int32_t, uint64_t, uint64_t, OptionalMaterial) { order.push_back(i); });
    }
    // Free key 1, then register again: the new callback lands in entry 1.
    hooks.borrow_mut()->material_set_hooks.take(1);
    hooks.borrow_mut()->material_set_hooks.insert(
        [&order](int32_t, int32_t, uint64_t, uint64_t, OptionalMaterial) { order.push_back(9); });

    run_hooks(hooks, &Hooks::material_set_hooks, [](Hooks::MaterialSetHook& hook) {
        hook(0, 0, 0, 0, OptionalMaterial::none());
        return true;
    });
    // The order follows the keys, not the time of registration: callback 9 came last but runs
    // second.
    EXPECT_EQ(order, (std::vector<int>{0, 9, 2, 3}));
    EXPECT_EQ(hooks.borrow()->material_set_hooks.keys(), (std::vector<size_t>{0, 1, 2, 3}));
}

TEST(RunHooks, StopsAfterTheFirstFalseAndPutsItBack) {
    auto hooks = Shared<Hooks>::make();
    std::vector<int> asked;
    const bool answers[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        hooks.borrow_mut()->blocker_hooks.insert([&asked, &answers, i](int64_t, int64_t) {
            asked.push_back(i);
            return answers[i];
        });
    }
    bool last = true;
    run_hooks(hooks, &Hooks::blocker_hooks, [&](Hooks::BlockerHook& hook) {
        last = hook(0, 0);
        return last;
    });
    EXPECT_FALSE(last);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    // Key 1 is still listed, so the callback that ended the pass was put back before the pass
    // returned.
    EXPECT_EQ(hooks.borrow()->blocker_hooks.keys(), (std::vector<size_t>{0, 1, 2}));
}

TEST(RunHooks, NoBorrowIsHeldWhileACallbackRuns) {
    auto hooks = Shared<Hooks>::make();
    bool ran = false;
    hooks.borrow_mut()->cell_changed_hooks.insert(
        [&hooks, &ran](int32_t, int32_t, uint64_t, uint64_t, int64_t, int64_t, MaterialChange) {
            // Both kinds of borrow succeed here.
            { auto writing = hooks.borrow_mut(); }
            { auto reading = hooks.borrow(); }
            // The guards above end at their braces; if one were still alive, this borrow would be
            // fatal. The action is queued here and the pass does not run it, so one is left
            // afterwards.
            hooks.borrow_mut()->deferred_actions.push_back([](MaterialChunks&) {});
            ran = true;
        });
    run_hooks(hooks, &Hooks::cell_changed_hooks, [](Hooks::CellChangedHook& hook) {
        hook(0, 0, 0, 0, 0, 0, {});
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(hooks.borrow()->deferred_actions.size(), 1u);
}

TEST(RunHooks, CallbackRegisteringIntoItsOwnStore) {
    auto hooks = Shared<Hooks>::make();
    std::vector<std::string> ran;
    // Key 0 registers a new callback while it runs; key 1 is an ordinary listener.
    hooks.borrow_mut()->material_set_hooks.insert(
        [&](int32_t, int32_t, uint64_t, uint64_t, OptionalMaterial) {
            ran.push_back("registrar");
            hooks.borrow_mut()->material_set_hooks.insert(
                [&ran](int32_t, int32_t, uint64_t, uint64_t, OptionalMaterial) {
                    ran.push_back("newcomer");
                });
        });
    hooks.borrow_mut()->material_set_hooks.insert(
        [&ran](int32_t, int32_t, uint64_t, uint64_t, OptionalMaterial) { ran.push_back("listener"); });

    const auto run_all = [&] {
        run_hooks(hooks, &Hooks::material_set_hooks, [](Hooks::MaterialSetHook& hook) {
            hook(0, 0, 0, 0, OptionalMaterial::none());
            return true;
        });
    };
    run_all();
    // Neither the newcomer nor the moved registrar runs again in the same pass.
    EXPECT_EQ(ran, (std::vector<std::string>{"registrar", "listener"}));
    // The newcomer took the running callback's key 0; the registrar was put back under key 2.
    EXPECT_EQ(hooks.borrow()->material_set_hooks.keys(), (std::vector<size_t>{0, 1, 2}));

    ran.clear();
    // This pass starts from keys 0, 1 and 2. The registrar, now last, adds one more newcomer while
    // it runs, but that one is not in the list of this pass and so does not show up in ran.
    run_all();
    EXPECT_EQ(ran, (std::vector<std::string>{"newcomer", "listener", "registrar"}));
}

TEST(RunHooks, CallbackRemovedDuringThePassIsFatal) {
    // The first callback removes keys 2 and 1 once. Putting it back fills entry 1 (the most
    // recently freed), so entry 2 is still free when its turn comes.
    EXPECT_DEATH(
        {
            auto hooks = Shared<Hooks>::make();
            bool removed = false;
            hooks.borrow_mut()->blocker_hooks.insert([&hooks, &removed](int64_t, int64_t) {
                // The callback runs twice in this pass: under key 0, then again under key 1, where
                // it was put back. The flag keeps the second run from taking entries that are
                // already free.
                if (!removed) {
                    hooks.borrow_mut()->blocker_hooks.take(2);
                    hooks.borrow_mut()->blocker_hooks.take(1);
                    removed = true;
                }
                return true;
            });
            hooks.borrow_mut()->blocker_hooks.insert([](int64_t, int64_t) { return true; });
            hooks.borrow_mut()->blocker_hooks.insert([](int64_t, int64_t) { return true; });
            run_blockers(hooks);
        },
        "hook 2 left its store while the hooks ran");
}

// The insert's own borrow ends with its statement, so the held one is the sole conflict. A
// callback has to be registered so that the pass has something to take out.
TEST(RunHooks, BorrowConflictsAreFatal) {
    EXPECT_DEATH(
        {
            auto hooks = Shared<Hooks>::make();
            hooks.borrow_mut()->blocker_hooks.insert([](int64_t, int64_t) { return true; });
            const auto held = hooks.borrow_mut();
            run_blockers(hooks);
        },
        "already mutably borrowed");
    // A borrow for reading is enough to stop the pass, since taking a callback out changes the
    // store. This pattern does not match the message of the first case.
    EXPECT_DEATH(
        {
            auto hooks = Shared<Hooks>::make();
            hooks.borrow_mut()->blocker_hooks.insert([](int64_t, int64_t) { return true; });
            const auto held = hooks.borrow();
            run_blockers(hooks);
        },
        "already borrowed");
}

}  // namespace
}  // namespace duskmire
