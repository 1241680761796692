// The station panel and the unlock panel: what the station panel draws for a track, that a buy
// press can only land on a button the wallet still backs, the unlock panel's listeners and
// button state, and the tap rule of the panels' own layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/IClickable.h"
#include "game/core/MoneyHandler.h"
#include "game/core/RewardedStrings.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/InputHandler.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeProcessable.h"
#include "tests/support/SceneFixture.h"

namespace fizz {
namespace {

using nlohmann::json;
// Drives the two in-game panels through a real Runtime: a scene built in JSON supplies the wallet,
// camera, panels and price markers, and the tests press buttons, change the balance and tap
// objects, then read labels, button states and positions. PanelTest::Load builds the runtime,
// Track makes an upgrade track from saved values for the station panel, and TapUnlocker opens the
// unlock panel the way a game object would. Most taps are raised on the input handler's list, and
// a few go through the mouse and camera. Pointers into the scene are valid until the next Load.
const glm::vec2 kOnMarker{270.0f, 480.0f};  // the camera looks at the marker through the screen's centre
const glm::vec2 kOnSky{10.0f, 10.0f};

// A price marker on the ground: a tap opens the unlock panel over it.
class TapUnlocker : public Behaviour, public IClickable {
public:
    int price = 50;
    int unlocks = 0;
    // Stays -1 until an unlock runs, a value no balance in these tests can equal.
    int64_t moneyAtUnlock = -1;
    void OnClick() override {
        // The callback records the balance at the moment of the unlock, which is how the test
        // tells whether the payment came before or after. It captures this marker, so the marker
        // has to live as long as the panel may call it.
        InGameUIHandler::Instance()->ShowUnlockDataUI(
            price,
            [this] {
                ++unlocks;
                moneyAtUnlock = MoneyHandler::Instance()->Money();
            },
            transform());
    }
};

void RegisterHudTestTypes(TypeRegistry& r) {
    // The game's own types come first, then the test's marker type, so the scene can name both.
    // Without the Field line the `price` values in the JSON would not reach the markers.
    RegisterGameTypes(r);
    r.Behaviour<TapUnlocker>("TapUnlocker").Field("price", &TapUnlocker::price);
}

json Widget(const std::string& id, const std::string& type) {
    // The braces decide the JSON kind: a list made up of pairs that start with a string becomes an
    // object, other lists become arrays. The innermost pair is thus the behaviour object, and the
    // braces around it make `behaviours` an array of one.
    return {{"id", id}, {"behaviours", {{{"type", type}}}}};
}

// The buy button wired as the restaurant's scene wires it.
json BuyButton(const std::string& handler) {
    // The press reaches the handler through this listener in the scene data, with no C++
    // subscription in the test. The unlock panel's button has no such entry; what it does is
    // attached when that panel is shown.
    return {{"id", "buy"},
            {"behaviours",
             {{{"type", "Button"}, {"fields", {{"onClick", {{{"target", handler}, {"call", "BuyButton"}}}}}}}}}};
}

// `money` is the balance the wallet starts with. Both panels begin inactive, so a test that finds
// one active knows that it was opened.
json PanelScene(int money) {
    // The layer matters to the tap rule: a tap on an object in WorldSpaceCanvas leaves the panels
    // open. The five star icons are more than the three that the tests' tracks use, so the surplus
    // ones can be checked as hidden.
    json stationPanel = {{"id", "panel"},
                         {"active", false},
                         {"layer", "WorldSpaceCanvas"},
                         {"children",
                          {Widget("price", "Label"), Widget("name", "Label"), Widget("level", "Label"),
                           Widget("revenue", "Label"), Widget("work", "Label"), Widget("slider", "Slider"),
                           BuyButton("@ui/InGameUIHandler"), Widget("star0", "Image"), Widget("star1", "Image"),
                           Widget("star2", "Image"), Widget("star3", "Image"), Widget("star4", "Image")}}};
    json unlockPanel = {{"id", "unlockPanel"},
                        {"active", false},
                        {"children", {Widget("unlockPrice", "Label"), Widget("unlockBuy", "Button")}}};
    // Of these objects just `marker` has a collider, so a ray from the camera can hit nothing
    // else. `floor`, `panelCollider` and `otherMarker` are tapped by raising the event or calling
    // OnClick. `otherMarker` stands at x = 30 so that the two markers' panel positions differ.
    return {{"objects",
             {{{"id", "bus"}, {"behaviours", {{{"type", "EventManager"}}}}},
              {{"id", "wallet"},
               {"behaviours", {{{"type", "MoneyHandler"}, {"fields", {{"firstTimeMoneyAmount", money}}}}}}},
              {{"id", "cam"},
               {"tag", "MainCamera"},
               {"transform", {{"position", {0, 0, -10}}}},
               {"behaviours", {{{"type", "Camera"}}}}},
              {{"id", "ui"},
               {"behaviours",
                {{{"type", "InputHandler"}},
                 {{"type", "InGameUIHandler"},
                  {"fields",
                   {{"uiTransform", "@panel"},
                    {"price", "@price"},
                    {"ContentName", "@name"},
                    {"LevelText", "@level"},
                    {"revenueText", "@revenue"},
                    {"workTime", "@work"},
                    {"processSlider", "@slider"},
                    {"buyButton", "@buy"},
                    {"stars", {"@star0", "@star1", "@star2", "@star3", "@star4"}},
                    {"uiUnlockerTransform", "@unlockPanel"},
                    {"priceUnlock", "@unlockPrice"},
                    {"buttonUnlock", "@unlockBuy"}}}}}},
               {"children", {stationPanel, unlockPanel}}},
              {{"id", "marker"},
               {"transform", {{"position", {0, 0, 0}}}},
               {"behaviours",
                {{{"type", "BoxCollider"}}, {{"type", "TapUnlocker"}, {"fields", {{"price", 50}}}}}}},
              {{"id", "otherMarker"},
               {"transform", {{"position", {30, 0, 0}}}},
               {"behaviours", {{{"type", "TapUnlocker"}, {"fields", {{"price", 20}}}}}}},
              {{"id", "floor"}},
              {{"id", "panelCollider"}, {"layer", "WorldSpaceCanvas"}}}}};
}

class PanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        root = (std::filesystem::temp_directory_path() / ("fizz-panel-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(root);
        // Declares the layer names that the scene uses. The scene file it lists is never written,
        // because Load passes the scene as JSON. The temporary stream closes at the end of the
        // statement, so the file is complete before a test reads it.
        std::ofstream(root + "/game.json")
            << R"({"scenes": ["s.json"], "layers": ["Default", "UI", "WorldSpaceCanvas"]})";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root); }

    void Load(int money) {
        rt.reset();
        RuntimeOptions options;
        options.contentRoot = root;
        options.registerTypes = RegisterHudTestTypes;
        rt = std::make_unique<Runtime>(options);
        // The config comes before the scene so that the layer names are known when the scene's
        // objects ask for them. The frame afterwards lets the components start, and `ui` is
        // fetched last because a value from an earlier load points into a destroyed scene.
        ASSERT_TRUE(rt->LoadGameConfig());
        ASSERT_TRUE(test::LoadScene(*rt, PanelScene(money), "panel", 1));
        rt->Frame(test::kFrameStep);
        ui = InGameUIHandler::Instance();
    }

    // A track at `level` with `stars` reached, priced `price`, as saved by an earlier run.
    std::shared_ptr<UpgradeProcessable> Track(int level, int stars, float price, int maxLevel = 10) {
        // Kept in the fixture so that it outlasts this call; calling Track again destroys the
        // previous data.
        data = std::make_unique<UpgradeData>();
        data->ContentName = "Fries Table";
        // The base values are deliberately unlike the saved ones below: a price of 1 and a work
        // time of 1.0 here, against a price such as 100 and 2.5 there. A label showing 2.5s
        // therefore proves that the saved state was used.
        data->basePirce = 1;
        data->baseRevenueAmount = 1;
        data->baseWorkTime = 1.0f;
        data->MaxLevel = maxLevel;
        data->TotalStarCount = 3;
        data->StarPositions = {3, 6, 10};
        data->priceMultiplierByStarCount = {2, 2, 2, 2};
        data->revenueMultiplierByStarCount = {1, 1, 1, 1};
        PrefsStore& p = rt->prefs();
        // Written before the track is constructed, so that it starts from this state. Each key is
        // the track's name T, the value's name and a 1; a misspelt key would leave the track on
        // some other value.
        p.SetInt("TLevel1", level);
        p.SetInt("TStarCount1", stars);
        p.SetFloat("TUpgradePrice1", price);
        p.SetFloat("TWorkSpeed1", 2.5f);
        p.SetFloat("TMoneyUpgrade1", 1500.0f);
        return std::make_shared<UpgradeProcessable>("T", std::vector<UpgradeSpesification>{}, *data);
    }

    // Also finds inactive objects, which the tests need for looking at closed panels. An unknown
    // id cannot be told apart here, and the callers dereference the result unchecked.
    GameObject* Obj(const std::string& id) { return rt->activeScene()->FindByFileId(id); }
    std::string Text(const std::string& id) { return Obj(id)->GetComponent<fizz::Label>()->text; }
    Button& Buy() { return *Obj("buy")->GetComponent<Button>(); }
    Button& UnlockBuy() { return *Obj("unlockBuy")->GetComponent<Button>(); }
    MoneyHandler& Wallet() { return *MoneyHandler::Instance(); }
    TapUnlocker& Marker(const char* id = "marker") { return *Obj(id)->GetComponent<TapUnlocker>(); }
    // Enters after the camera and collider step, so objects without a collider can be tapped. What
    // follows is the real path: the panels react first, then the tapped object.
    void Tap(const std::string& id) { ui->handler->onClickObj.Raise(Obj(id)); }

    static inline std::string root;
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<UpgradeData> data;
    InGameUIHandler* ui = nullptr;
};

TEST_F(PanelTest, TheStationPanelDrawsTheShownTrack) {
    // The first two rows fix the boundary: 100 against a price of 100 can buy, 99 cannot. The last
    // row has plenty of money, but level 10 of 10 shows MAX and keeps the button off.
    const struct {
        const char* name;
        int64_t money;
        int level, stars, maxLevel;
        float price;
        bool buyable;
        const char* priceText;
        const char* levelText;
        const char* shownStars;  // active icons
        const char* litStars;    // yellow icons
    } cases[] = {
        {"money equal to the price", 100, 1, 0, 10, 100.0f, true, "100", "Level .1", "11100", "00000"},
        {"one unit less", 99, 1, 0, 10, 100.0f, false, "100", "Level .1", "11100", "00000"},
        {"one star of three", 5000, 4, 1, 10, 2500.0f, true, "2.5K", "Level .4", "11100", "10000"},
        {"the last level whatever the money", 1000000, 10, 3, 10, 9000.0f, false, "MAX", "Level .10", "11100",
         "11100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(static_cast<int>(c.money));
        ui->ShowDataUI(Track(c.level, c.stars, c.price, c.maxLevel), Obj("marker")->transform());
        EXPECT_EQ(Buy().interactable, c.buyable);
        EXPECT_EQ(Text("price"), c.priceText);
        EXPECT_EQ(Text("level"), c.levelText);
        EXPECT_EQ(Text("name"), "Fries Table");
        EXPECT_EQ(Text("work"), "2.5s");
        EXPECT_EQ(Text("revenue"), "1.5K");
        std::string shown, lit;
        for (int i = 0; i < 5; ++i) {
            GameObject* star = Obj("star" + std::to_string(i));
            shown += star->activeSelf() ? '1' : '0';
            glm::vec4 colour = star->GetComponent<Image>()->color;
            // `lit` grows by one character per pass, so its size here equals i. With one star
            // reached, icon 0 has to be yellow and icons 1 to 4 grey, including the hidden ones.
            EXPECT_EQ(colour, lit.size() < static_cast<size_t>(c.stars) ? InGameUIHandler::kStarYellow
                                                                        : InGameUIHandler::kStarGrey);
            lit += colour == InGameUIHandler::kStarYellow ? '1' : '0';
        }
        EXPECT_EQ(shown, c.shownStars);
        EXPECT_EQ(lit, c.litStars);
    }
    // The revenue shown follows the income multiplier.
    RewardedStrings::Of(*rt).PriceMultiplier = 2.0f;
    // Setting the multiplier is followed by an explicit redraw before the label is read: 1500
    // times 2 gives 3.0K.
    ui->RefreshData();
    EXPECT_EQ(Text("revenue"), "3.0K");
    // Colours are stored as fractions of 255, so scaling back gives the byte values.
    EXPECT_EQ(InGameUIHandler::kStarYellow * 255.0f, glm::vec4(255.0f, 235.0f, 4.0f, 255.0f));
}

TEST_F(PanelTest, ABuyPressLandsOnlyWhileTheWalletCoversThePrice) {
    Load(100);
    std::shared_ptr<UpgradeProcessable> track = Track(1, 0, 100.0f);
    // Balance and price are both 100, so one purchase empties the wallet.
    ui->ShowDataUI(track, Obj("marker")->transform());
    ASSERT_EQ(Obj("panel")->transform().position(), Obj("marker")->transform().position());
    // Two presses in one frame: the first pays and redraws, so the second finds the button off.
    EXPECT_TRUE(Buy().Press());
    EXPECT_FALSE(Buy().Press());
    EXPECT_EQ(Wallet().Money(), 0);
    EXPECT_EQ(track->Level.get(), 2);
    EXPECT_EQ(Text("level"), "Level .2");

    // Money that comes and goes elsewhere redraws the button before the next press.
    Wallet().MoneyCollected(200);
    EXPECT_TRUE(Buy().interactable);
    Wallet().MoneySpend(150);
    EXPECT_FALSE(Buy().Press());
    EXPECT_EQ(track->Level.get(), 2);

    // Also money that changed while the panel's handler was not listening.
    Wallet().MoneyCollected(1000);
    ui->SetEnabled(false);
    Wallet().MoneySpend(1000);
    // The balance is down to 50 again, but the handler is disabled and missed the change, so the
    // button still shows the old state. Enabling it has to redraw before a press can be accepted.
    EXPECT_TRUE(Buy().interactable);
    ui->SetEnabled(true);
    EXPECT_FALSE(Buy().Press());

    // Neither purchase nor its refusal closes the panel; the hidden panel still redraws.
    EXPECT_TRUE(Obj("panel")->activeSelf());
    // Closes the panel; the collection then raises the balance to 1050 and the button is updated
    // although nobody can see it.
    Tap("floor");
    Wallet().MoneyCollected(1000);
    EXPECT_TRUE(Buy().interactable);
}

TEST_F(PanelTest, TheUnlockPanelRunsTheUnlockThenPaysAndSellsOncePerOpening) {
    Load(60);
    Tap("marker");
    ASSERT_TRUE(Obj("unlockPanel")->activeSelf());
    EXPECT_EQ(Text("unlockPrice"), "50");
    EXPECT_EQ(Obj("unlockPanel")->transform().position(), Obj("marker")->transform().position());
    // The wallet goes from 60 to 10. moneyAtUnlock is 60, so a callback that reads the balance
    // sees it before the price is taken.
    EXPECT_TRUE(UnlockBuy().Press());
    EXPECT_EQ(Marker().unlocks, 1);
    EXPECT_EQ(Marker().moneyAtUnlock, 60);  // the unlock ran before the payment
    EXPECT_EQ(Wallet().Money(), 10);
    // A second press, in the same frame or later, would unlock and pay again.
    EXPECT_FALSE(UnlockBuy().Press());
    EXPECT_EQ(Wallet().Money(), 10);

    // Opened with too little money it stays off after the player earns enough, until opened again.
    Tap("marker");
    EXPECT_FALSE(UnlockBuy().interactable);
    Wallet().MoneyCollected(100);
    EXPECT_FALSE(UnlockBuy().interactable);
    Tap("marker");
    EXPECT_TRUE(UnlockBuy().interactable);
    // Money spent elsewhere while it is open turns it off.
    Wallet().MoneySpend(80);
    EXPECT_FALSE(UnlockBuy().Press());
    EXPECT_EQ(Marker().unlocks, 1);

    // Only the unlocker shown last is served.
    Tap("otherMarker");
    EXPECT_TRUE(UnlockBuy().Press());
    EXPECT_EQ(Marker().unlocks, 1);
    EXPECT_EQ(Marker("otherMarker").unlocks, 1);
    EXPECT_EQ(Wallet().Money(), 10);
}

TEST_F(PanelTest, ATapOutsideThePanelLayerClosesBothPanelsBeforeTheObjectHearsOfIt) {
    const struct {
        const char* name;
        const char* tapped;
        bool stationOpen, unlockOpen;
    } cases[] = {
        {"a world object", "floor", false, false},
        {"an object on the panel layer", "panelCollider", true, true},
        {"the station panel itself", "panel", true, true},
        {"an unlocker: closed, then its panel reopens", "marker", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(100);
        ui->ShowDataUI(Track(1, 0, 10.0f), Obj("floor")->transform());
        // Called directly instead of through Tap, which would close the station panel before the
        // test has both open.
        Marker("otherMarker").OnClick();
        Tap(c.tapped);
        EXPECT_EQ(Obj("panel")->activeSelf(), c.stationOpen);
        EXPECT_EQ(Obj("unlockPanel")->activeSelf(), c.unlockOpen);
    }
    // Real taps through the camera: the sky hits no collider and leaves both open; the marker's
    // collider reaches its unlocker, whose panel opens at its own place.
    Load(100);
    ui->ShowDataUI(Track(1, 0, 10.0f), Obj("floor")->transform());
    Marker("otherMarker").OnClick();
    rt->input().FeedMouseButton(0, true, kOnSky);
    rt->Frame(test::kFrameStep);
    EXPECT_TRUE(Obj("panel")->activeSelf());
    EXPECT_EQ(Obj("unlockPanel")->transform().position(), Obj("otherMarker")->transform().position());
    // The button is released and a frame run in between, so that the click on the marker counts as
    // a new press.
    rt->input().FeedMouseButton(0, false, kOnSky);
    rt->Frame(test::kFrameStep);
    rt->input().FeedMouseButton(0, true, kOnMarker);
    rt->Frame(test::kFrameStep);
    EXPECT_FALSE(Obj("panel")->activeSelf());
    // The panel has moved from the other marker's place to this one's, and the price changed from
    // 20 to 50: the tap went through the collider to the unlocker.
    EXPECT_EQ(Obj("unlockPanel")->transform().position(), Obj("marker")->transform().position());
    EXPECT_EQ(Text("unlockPrice"), "50");
}

TEST_F(PanelTest, OpeningAPanelScalesItInFromNothing) {
    Load(100);
    ui->ShowDataUI(Track(1, 0, 10.0f), Obj("marker")->transform());
    Transform& t = Obj("panel")->transform();
    // Checked before a frame has run, so the panel must be at zero scale as soon as it is shown;
    // otherwise it could appear at full size for a moment.
    EXPECT_EQ(t.localScale(), glm::vec3(0.0f));
    for (int i = 0; i < 7; ++i) rt->Frame(test::kFrameStep);  // just past 0.1 s
    EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
}

}  // namespace
}  // namespace fizz
