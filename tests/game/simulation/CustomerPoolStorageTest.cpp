// The first restaurant's load has the storage of its stands' pools made, so that the frame a stand
// comes on in takes its hundred customers from it.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/ObjectStorage.h"
#include "engine/scenefile/FragmentPlan.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/CustomerCaller.h"
#include "game/simulation/SceneTemplateHolder.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ShippedRuntime.h"

namespace fizz {
namespace {

TEST(CustomerPoolStorage, TheLoadReservesEveryUnfilledStandsPoolAndAStandTakesItsOwn) {
    // A thread of its own, whose storage lists hold only what this runtime reserves.
    std::thread([] {
        auto rt = test::ShippedRuntime();
        ASSERT_NE(rt, nullptr);
        ASSERT_TRUE(rt->LoadScene(1));
        rt->Frame(test::kFrameStep);
        const SceneTemplateHolder* holder = SceneTemplateHolder::Instance();
        ASSERT_TRUE(holder && holder->CustomerTemplate && holder->CustomerTemplate->plan);
        const size_t objectsPerCustomer = holder->CustomerTemplate->plan->objects.size();

        std::vector<CustomerCaller*> unfilled;
        for (CustomerCaller* stand : rt->activeScene()->FindObjectsOfType<CustomerCaller>(true)) {
            if (stand->customerPool.empty()) unfilled.push_back(stand);
        }
        ASSERT_EQ(unfilled.size(), 2u) << "both stands wait for their unlocks";
        const size_t customers = unfilled.size() * CustomerCaller::kPoolSize;
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(CustomerAIManager)), customers);
        // The frames after the load make an object or two of their own from the same blocks.
        EXPECT_GE(ObjectStorage::Waiting(sizeof(GameObject)), customers * objectsPerCustomer - 10);

        CustomerCaller::ReservePools(*rt->activeScene(), *holder->CustomerTemplate);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(CustomerAIManager)), customers) << "reserved once";

        const size_t objectsBefore = ObjectStorage::Waiting(sizeof(GameObject));
        unfilled[0]->PoolCustomers();
        EXPECT_EQ(objectsBefore - ObjectStorage::Waiting(sizeof(GameObject)),
                  CustomerCaller::kPoolSize * objectsPerCustomer);
        ASSERT_EQ(unfilled[0]->customerPool.size(), static_cast<size_t>(CustomerCaller::kPoolSize));
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(CustomerAIManager)), customers - CustomerCaller::kPoolSize);
        CustomerCaller::ReservePools(*rt->activeScene(), *holder->CustomerTemplate);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(CustomerAIManager)), customers - CustomerCaller::kPoolSize)
            << "a filled stand needs no more";
    }).join();
}

}  // namespace
}  // namespace fizz
