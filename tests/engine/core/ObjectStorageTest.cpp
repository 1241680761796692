// Blocks made ahead for objects: what a reservation makes, what copies take from it, references to
// objects that were in such a block, and blocks that outlive the thread that made them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/ObjectStorage.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"

namespace fizz {
namespace {

// Each test runs on a thread of its own, whose lists start empty whatever other tests reserved.
template <class F>
void OnFreshThread(F body) {
    std::thread thread(body);
    thread.join();
}

// Large enough to have a size class that no engine type shares.
class BulkyBehaviour : public Behaviour {
public:
    char payload[1500] = {};
};

void RegisterStorageTestTypes(TypeRegistry& r) { r.Behaviour<BulkyBehaviour>("BulkyBehaviour"); }

const nlohmann::json kStorageTestScene = {
    {"templates",
     {{"T",
       {{"name", "T"},
        {"behaviours", {{{"type", "BulkyBehaviour"}}}},
        {"children", {{{"name", "child"}}}}}}}},
    {"objects", nlohmann::json::array()}};

// A runtime with the test scene loaded, or null when it does not load.
std::unique_ptr<Runtime> StorageTestRuntime() {
    RuntimeOptions options;
    options.registerTypes = RegisterStorageTestTypes;
    auto rt = std::make_unique<Runtime>(options);
    if (!rt->LoadSceneFromJson(kStorageTestScene, "storage")) return nullptr;
    return rt;
}

TEST(ObjectStorage, AReservationCountsWhatWaitsAndTheHeapTakesBackWhatIsFreed) {
    OnFreshThread([] {
        ObjectStorage::Reserve({1000, 24, 1000, 4096}, 3);
        EXPECT_EQ(ObjectStorage::Waiting(1000), 6u);
        EXPECT_EQ(ObjectStorage::Waiting(993), 6u) << "one size class";
        EXPECT_EQ(ObjectStorage::Waiting(24), 3u);
        EXPECT_EQ(ObjectStorage::Waiting(4096), 0u) << "too large to keep";
        ObjectStorage::Reserve({1000}, 4);
        EXPECT_EQ(ObjectStorage::Waiting(1000), 6u) << "blocks already waiting count";

        // Outside a copy made for them, waiting blocks are not handed out.
        void* outside = ObjectStorage::Allocate(1000);
        EXPECT_EQ(ObjectStorage::Waiting(1000), 6u);
        ObjectStorage::Free(outside, 1000);

        // A waiting block holds the largest size of its class (AddressSanitizer checks the writes).
        ObjectStorage::TakingReserved taking;
        void* a = ObjectStorage::Allocate(1000);
        void* b = ObjectStorage::Allocate(1008);
        ASSERT_NE(a, b);
        std::memset(a, 1, 1000);
        std::memset(b, 2, 1008);
        EXPECT_EQ(ObjectStorage::Waiting(1000), 4u);
        ObjectStorage::Free(a, 1000);
        EXPECT_EQ(ObjectStorage::Waiting(1000), 4u) << "a freed block goes back to the heap";
        ObjectStorage::Free(b, 1008);

        void* large = ObjectStorage::Allocate(4096);
        std::memset(large, 3, 4096);
        ObjectStorage::Free(large, 4096);
        // What still waits is given back when the thread ends (LeakSanitizer checks that).
    });
}

TEST(ObjectStorage, CopiesMadeAfterAReservationTakeEveryObjectFromIt) {
    OnFreshThread([] {
        auto runtime = StorageTestRuntime();
        ASSERT_TRUE(runtime);
        Runtime& rt = *runtime;
        const Template& t = *rt.activeScene()->FindTemplate("T");
        const size_t token = Object::TokenStorageSize();
        ASSERT_GT(token, 0u);

        rt.ReserveCopies(t, 5);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(GameObject)), 10u);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(BulkyBehaviour)), 5u);
        EXPECT_EQ(ObjectStorage::Waiting(token), 15u);
        rt.ReserveCopies(t, 5);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(GameObject)), 10u);
        // Objects made meanwhile by other means leave them waiting.
        rt.activeScene()->CreateObject("other", nullptr).AddComponent<BulkyBehaviour>();
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(GameObject)), 10u);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(BulkyBehaviour)), 5u);

        std::vector<GameObject*> copies;
        for (int i = 0; i < 5; ++i) copies.push_back(rt.Instantiate(t));
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(GameObject)), 0u);
        EXPECT_EQ(ObjectStorage::Waiting(sizeof(BulkyBehaviour)), 0u);
        EXPECT_EQ(ObjectStorage::Waiting(token), 0u);

        // Past the reservation, copies come from the heap as before.
        GameObject* extra = rt.Instantiate(t);
        ASSERT_NE(extra, nullptr);
        EXPECT_NE(extra->GetComponent<BulkyBehaviour>(), nullptr);
        for (GameObject* c : copies) {
            ASSERT_NE(c, nullptr);
            EXPECT_NE(c->GetComponent<BulkyBehaviour>(), nullptr);
            EXPECT_EQ(c->transform().children().size(), 1u);
        }
    });
}

TEST(ObjectStorage, AReferenceToADestroyedObjectReadsNullWhileANewOneTakesItsPlace) {
    OnFreshThread([] {
        auto runtime = StorageTestRuntime();
        ASSERT_TRUE(runtime);
        Runtime& rt = *runtime;
        const Template& t = *rt.activeScene()->FindTemplate("T");

        rt.ReserveCopies(t, 1);
        GameObject* first = rt.Instantiate(t);
        ASSERT_NE(first, nullptr);
        Ref<BulkyBehaviour> oldBehaviour(first->GetComponent<BulkyBehaviour>());
        Ref<GameObject> oldObject(first);
        first->Destroy();
        rt.Frame(1.0f / 60.0f);
        EXPECT_FALSE(oldObject);
        EXPECT_FALSE(oldBehaviour);

        for (int round = 0; round < 3; ++round) {
            rt.ReserveCopies(t, 1);
            GameObject* next = rt.Instantiate(t);
            ASSERT_NE(next, nullptr);
            Ref<BulkyBehaviour> nextBehaviour(next->GetComponent<BulkyBehaviour>());
            EXPECT_TRUE(nextBehaviour);
            EXPECT_FALSE(oldObject) << "round " << round;
            EXPECT_FALSE(oldBehaviour) << "round " << round;
            next->Destroy();
            rt.Frame(1.0f / 60.0f);
            EXPECT_FALSE(nextBehaviour);
        }
    });
}

TEST(ObjectStorage, AnObjectOutlivesTheThreadWhoseReservationItTook) {
    auto rt = StorageTestRuntime();
    ASSERT_TRUE(rt);
    const Template& t = *rt->activeScene()->FindTemplate("T");
    GameObject* made = nullptr;
    // The balance report runs a runtime on a thread of its own; a thread's blocks are its own.
    OnFreshThread([&] {
        rt->ReserveCopies(t, 2);
        made = rt->Instantiate(t);
    });
    ASSERT_NE(made, nullptr);
    made->GetComponent<BulkyBehaviour>()->payload[1499] = 'x';
    rt.reset();  // frees on this thread what the other thread's reservation held
}

}  // namespace
}  // namespace fizz
