// Audio sources: playing runs on real time (also while the game is frozen), restarts, one-shots,
// the sound switch, what the client is told, and the scan the ad layer makes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

struct AudioRig {
    AudioRig() {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. After a failed load the lookups below still run.
        EXPECT_TRUE(rt.LoadSceneFromJson(
            {{"assets",
              {{"song", {{"type", "AudioClip"}, {"fields", {{"length", 1.0}}}}},
               {"blip", {{"type", "AudioClip"}, {"fields", {{"length", 0.25}}}}}}},
             {"objects",
              {{{"id", "speaker"},
                {"behaviours",
                 {{{"type", "AudioSource"}, {"fields", {{"clip", "asset:song"}, {"volume", 0.5}}}}}}},
               {{"id", "music"},
                {"behaviours",
                 {{{"type", "AudioSource"},
                   {"fields", {{"clip", "asset:song"}, {"loop", true}, {"playOnAwake", true}}}}}}},
               {{"id", "muted"},
                {"behaviours",
                 {{{"type", "AudioSource"}, {"enabled", false}, {"fields", {{"clip", "asset:song"}}}}}}},
               {{"id", "asleep"}, {"active", false}, {"behaviours", {{{"type", "AudioSource"}}}}}}}},
            "audio"));
        speaker = Source("speaker");
        blip = dynamic_cast<AudioClip*>(rt.activeScene()->FindAsset("blip"));
    }
    // The id must name an object in the loaded scene, since the result of the lookup is used at
    // once.
    AudioSource* Source(const char* id) {
        return rt.activeScene()->FindByFileId(id)->GetComponent<AudioSource>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) rt.Frame(test::kFrameStep);
    }
    // The two pointers below refer into this runtime's scene, so they are good only while the rig
    // lives and that scene stays loaded.
    Runtime rt;
    AudioSource* speaker = nullptr;
    AudioClip* blip = nullptr;
};

TEST(AudioSource, PlaysForTheClipsLengthInRealTimeAtAnyTimeScale) {
    // Scale 0 is the frozen game and 1.5 a sped-up one; the same frame counts must hold for all
    // three, each on a new rig.
    for (float scale : {1.0f, 0.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        AudioRig a;
        a.rt.time().SetTimeScale(scale);
        EXPECT_FALSE(a.speaker->isPlaying());
        a.speaker->Play();
        // The song lasts 1 s: 59 frames fall just short of it and 61 go past it. The 60th, where
        // the summed steps land about on the end, is left unchecked.
        a.Run(59);
        EXPECT_TRUE(a.speaker->isPlaying());
        a.Run(2);
        EXPECT_FALSE(a.speaker->isPlaying());
    }
}

TEST(AudioSource, PlayRestartsOneShotsOverlapAndStopSilencesAll) {
    AudioRig a;
    a.speaker->Play();
    a.Run(30);
    a.speaker->Play();  // from the start again: 1 s from here
    // 30 + 45 = 75 frames since the first Play is more than the clip's 60, so still playing here
    // proves the restart. The next 20 make 65 since the second Play, which is past the end.
    a.Run(45);
    EXPECT_TRUE(a.speaker->isPlaying());
    a.Run(20);
    EXPECT_FALSE(a.speaker->isPlaying());

    a.speaker->PlayOneShot(a.blip);
    a.speaker->PlayOneShot(a.blip);
    EXPECT_TRUE(a.speaker->isPlaying());
    // The blip lasts 0.25 s, or 15 frames. Silence after 16 shows that the two overlap; played one
    // after the other they would need 30.
    a.Run(16);
    EXPECT_FALSE(a.speaker->isPlaying());

    a.speaker->Play();
    a.speaker->PlayOneShot(a.blip);
    // A song and a one-shot are both sounding, yet the serial rises by one: it counts the Stop
    // call, not the sounds it ends.
    uint64_t stops = a.speaker->stopSerial();
    a.speaker->Stop();
    EXPECT_FALSE(a.speaker->isPlaying());
    EXPECT_EQ(a.speaker->stopSerial(), stops + 1);

    // The client sees every start with its clip, volume and order.
    uint64_t last = a.speaker->startSerial();
    // The six starts are three calls of Play and three of PlayOneShot; Stop adds none.
    EXPECT_EQ(last, 6u);
    // The recent starts form a ring in which a start sits at its serial modulo kRecentStarts, so
    // the newest is found from the last serial. Older entries get overwritten, hence the check of
    // the serial itself.
    const auto& newest = a.speaker->recentStarts()[last % AudioSource::kRecentStarts];
    EXPECT_EQ(newest.serial, last);
    EXPECT_EQ(newest.clip, a.blip);
    EXPECT_FLOAT_EQ(newest.volume, 0.5f);
}

TEST(AudioSource, LoopingMusicPlaysOnEnableAndTheSwitchSilencesIt) {
    AudioRig a;
    AudioSource* music = a.Source("music");
    EXPECT_TRUE(music->isPlaying());
    // 200 frames are over three lengths of the song, so only looping can keep it playing.
    a.Run(200);
    EXPECT_TRUE(music->isPlaying());
    music->SetEnabled(false);
    EXPECT_FALSE(music->isPlaying());
    music->Play();  // a disabled source stays silent
    EXPECT_FALSE(music->isPlaying());
    music->SetEnabled(true);
    // No Play follows the enabling: a playOnAwake source sounds again by being enabled.
    EXPECT_TRUE(music->isPlaying());

    a.speaker->Play();
    a.speaker->gameObject().SetActive(false);
    EXPECT_FALSE(a.speaker->isPlaying());
    a.speaker->Play();
    EXPECT_FALSE(a.speaker->isPlaying());
    a.Source("muted")->Play();
    EXPECT_FALSE(a.Source("muted")->isPlaying());
}

TEST(AudioSource, ScanFindsSourcesOfActiveObjectsInEveryLoadedScene) {
    AudioRig a;
    GameObject& keeper = a.rt.activeScene()->CreateObject("ad layer");
    AudioSource* kept = keeper.AddComponent<AudioSource>();
    keeper.KeepAcrossLoads();
    a.speaker->gameObject().SetActive(false);

    std::vector<AudioSource*> found = FindAllAudioSources(a.rt);
    auto has = [&](AudioSource* s) { return std::find(found.begin(), found.end(), s) != found.end(); };
    // The three are music, muted and kept. The speaker and "asleep" sit on inactive objects and
    // are left out.
    EXPECT_EQ(found.size(), 3u);
    EXPECT_TRUE(has(a.Source("music")));
    EXPECT_TRUE(has(a.Source("muted")));  // disabled, but on an active object
    EXPECT_TRUE(has(kept));
    EXPECT_FALSE(has(a.speaker));
}

TEST(AudioClip, ABrokenLengthReadsAsZeroWithAMessage) {
    Runtime rt;
    auto capture = std::make_shared<CaptureSink>();
    // The sink has to be added before the load, because the message about the length is written
    // while loading.
    rt.console().AddSink(capture);
    ASSERT_TRUE(rt.LoadSceneFromJson(
        {{"assets", {{"bad", {{"type", "AudioClip"}, {"fields", {{"length", -2}}}}}}},
         {"objects",
          {{{"id", "s"}, {"behaviours", {{{"type", "AudioSource"}, {"fields", {{"clip", "asset:bad"}}}}}}}}}},
        "clip"));
    AudioSource* s = rt.activeScene()->FindObjectOfType<AudioSource>();
    ASSERT_NE(s->clip, nullptr);
    EXPECT_FLOAT_EQ(s->clip->length, 0.0f);
    EXPECT_TRUE(capture->Contains("AudioClip \"bad\": length -2"));
    // A clip of zero length is over as soon as it starts, and the bad length did not make the load
    // itself fail.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace fizz
