// The skin shop on the shipped skins: what a tap on a skin does to the coins and the skins in
// the settings store (a table of cases), that a purchase is on disk the moment it is made (a
// child process killed right after buying), the shop screen itself (reached from the tap-to-play
// screen, the state Shop, locked, earned, owned and worn entries, "not enough coins", back), the
// skin worn by the snake in play with its thin colour, and the previews of every skin drawn by
// the real OpenGL path.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <cmath>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Time.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/core/PlayerData.h"
#include "game/effects/PreviewController.h"
#include "game/effects/PreviewImage.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SkinStore.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/snake/SnakeSkin.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPlayRect.h"
#include "game/ui/UIShopEntry.h"
#include "game/ui/UIShopPanel.h"
#include "game/ui/UITapToPlay.h"
#include "tests/game/ui/GameCanvasFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/OffscreenWindow.h"

namespace {

using Result = SkinStore::EResult;

// ---- purchases ----------------------------------------------------------------------------

struct PurchaseCase {
  // Also serves as the suffix of the generated test's name, so each row needs its own, made of
  // letters and digits.
  const char* name;
  float coins;               // before the tap
  int levelIndex;            // locations won
  const char* owned;         // a skin already owned ("" none)
  const char* selected;      // stored choice before ("" none)
  const char* tapped;        // the skin tapped
  Result result;
  float coinsAfter;
  bool ownedAfter;           // the tapped skin
  const char* selectedAfter; // stored choice after
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PurchaseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

// The rows sit on both sides of each limit. Tiger costs 200: 250 coins leave 50, 200 leave 0, and
// 199 buy nothing. Jungle is earned at location 4: index 3 is refused even with 9999 coins, and
// index 4 gives it for 0 coins. Changing either number in the shipped skins means changing these
// rows.
const PurchaseCase kPurchases[] = {
    {"EnoughCoins", 250, 0, "", "", "Tiger", Result::Bought, 50, true, "Tiger"},
    {"TooFewCoins", 199, 0, "", "", "Tiger", Result::NotEnoughCoins, 199, false, ""},
    {"TooFewKeepsTheChoice", 20, 0, "Ocean", "Ocean", "Chrome", Result::NotEnoughCoins, 20, false, "Ocean"},
    {"ExactlyEnough", 200, 0, "", "", "Tiger", Result::Bought, 0, true, "Tiger"},
    {"AlreadyBought", 250, 0, "Tiger", "Ocean", "Tiger", Result::Selected, 250, true, "Tiger"},
    {"SelectingTheFreeOne", 5, 0, "Tiger", "Tiger", "Classic", Result::Selected, 5, true, "Classic"},
    {"EarnedNotYet", 9999, 3, "", "", "Jungle", Result::NotEarnedYet, 9999, false, ""},
    {"EarnedOnceLocationWon", 0, 4, "", "", "Jungle", Result::Selected, 0, true, "Jungle"},
};

class SkinPurchaseTest : public testsupport::GameFixture, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(SkinPurchaseTest, TapOnASkin) {
  const PurchaseCase& c = GetParam();
  PlayerData::setPlayerMoney(c.coins);
  PlayerData::setCurSceneIndex(c.levelIndex);
  // An arbitrary count that a purchase has no reason to touch; it is read back below to show that
  // it was left alone.
  PlayerData::setGamesPlayed(7);
  // Ownership is written straight to the store, so the case starts with an owned skin without
  // spending coins. An empty string leaves the key out altogether.
  if (*c.owned) store().SetInt(std::string(SkinStore::kOwnedPrefix) + c.owned, 1);
  // With no earlier choice the key stays absent, and the read at the end then falls back to "",
  // which is what selectedAfter holds for a refused first tap.
  if (*c.selected) store().SetString(SkinStore::kSelectedKey, c.selected);
  // The location index has to be stored before this, because it decides which skins count as
  // earned.
  SkinStore::AwardEarned();  // as the shop does when it opens
  auto skin = SnakeSkin::Find(c.tapped);
  // Fatal, since the skin is dereferenced further down.
  ASSERT_TRUE(skin) << c.tapped;

  const Result r = SkinStore::BuyOrSelect(skin);
  EXPECT_EQ(r, c.result) << SkinStore::ResultName(r) << ", expected " << SkinStore::ResultName(c.result);
  // The fallback of -1 tells a missing key from a balance of zero, which is the expected result of
  // ExactlyEnough.
  EXPECT_FLOAT_EQ(store().GetFloat("playerMoney", -1), c.coinsAfter);
  EXPECT_EQ(SkinStore::IsOwned(*skin), c.ownedAfter);
  EXPECT_EQ(store().GetString(SkinStore::kSelectedKey, ""), c.selectedAfter);
  // The profile's keys are left as they were.
  EXPECT_EQ(PlayerData::curSceneIndex(), c.levelIndex);
  EXPECT_EQ(PlayerData::gamesPlayed(), 7);
  // Goes through the whole store, so a purchase that writes a key under a new name fails here
  // until that name is added to the list.
  for (const auto& e : store().Keys()) {
    // The rfind call with position 0 is a "starts with" test: it accepts the ownership key of
    // whichever skin was tapped.
    const bool known = e.key == "playerMoney" || e.key == "current_scene_index" || e.key == "games_played" ||
                       e.key == SkinStore::kSelectedKey || e.key.rfind(SkinStore::kOwnedPrefix, 0) == 0;
    EXPECT_TRUE(known) << "unexpected key " << e.key;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SkinPurchaseTest, ::testing::ValuesIn(kPurchases),
                         [](const auto& info) { return std::string(info.param.name); });

class SkinStoreTest : public testsupport::GameFixture {};

TEST_F(SkinStoreTest, ShippedSkinsAreSoldOrEarnedAndEachHasAllItsParts) {
  auto skins = SnakeSkin::All();
  ASSERT_GE(skins.size(), 8u);
  // Classic has to come first and be free, because it is the skin the other tests expect when
  // there is no valid choice.
  EXPECT_EQ(skins.front()->id(), "Classic");
  EXPECT_TRUE(skins.front()->isFree());
  // Filled in list order, so the comparison after the loop checks the order of the earned skins as
  // well as their locations.
  std::vector<int> earnedAt;
  for (auto& s : skins) {
    SCOPED_TRACE(s->id());
    EXPECT_TRUE(s->headMaterial && s->bodyMaterial && s->tailMaterial && s->preview);
    EXPECT_FALSE(s->skinName.empty());
    // A skin is either earned at a location or sold. The price is checked just for those that are
    // neither earned nor free.
    if (s->isEarned()) earnedAt.push_back(s->unlockAfterLocation);
    else if (!s->isFree()) EXPECT_GT(s->price, 0);
  }
  // These are the locations of Jungle, Lava and Gold that the shop screen tests rely on.
  EXPECT_EQ(earnedAt, (std::vector<int>{4, 8, 12}));
}

TEST_F(SkinStoreTest, AWornSkinThatIsNotOwnedOrGoneFallsBackToTheFreeOne) {
  store().SetString(SkinStore::kSelectedKey, "Chrome");  // never bought
  EXPECT_EQ(SkinStore::Selected()->id(), "Classic");
  // A stored value shaped like a relative path names no skin, so it ends at Classic just as an
  // unowned skin does.
  store().SetString(SkinStore::kSelectedKey, "../resources/CoreRig");
  EXPECT_EQ(SkinStore::Selected()->id(), "Classic");
  EXPECT_FALSE(SnakeSkin::Find("../CoreRig"));
}

// A purchase is committed when the call returns: a child buys and is killed at once; the store
// opened again from the file holds the skin, the choice and the coins taken.
TEST_F(SkinStoreTest, APurchaseSurvivesTheProcessKilledRightAfter) {
  // Declared outside the inner scope so that the folder outlives each store opened in it.
  testsupport::TempDir folder;
  {
    // The scope ends this store before the fork, so the coins are written and the child does not
    // inherit this connection.
    engine::SettingsStore s(folder.path());
    s.SetFloat("playerMoney", 320);
  }
  // From here two processes run the test body. The child must leave by the signal or by _exit, or
  // it would go on to run the parent's checks and the rest of the test program.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::SettingsStore s(folder.path());  // the child's own connection, now Current()
    const bool bought = SkinStore::BuyOrSelect(SnakeSkin::Find("Leopard")) == Result::Bought;
    // _exit skips destructors and exit handlers. Code 3 means the skin was not bought, and the
    // parent prints the code.
    if (!bought) _exit(3);
    // SIGKILL cannot be caught, so the store's destructor never runs in the child and cannot
    // finish a write that the purchase left pending.
    raise(SIGKILL);
    // Reached only if the signal did not end the process; the parent then sees a normal exit and
    // fails.
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Being ended by a signal is the proof that the child got past the purchase check, as a failed
  // purchase exits normally.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not buy (exit " << WEXITSTATUS(status) << ")";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  engine::SettingsStore reopened(folder.path());
  // Leopard costs 300, so 320 coins leave 20.
  EXPECT_FLOAT_EQ(reopened.GetFloat("playerMoney", -1), 20);
  // The keys are spelled out here instead of using the constants, which pins the names saved on a
  // player's disk: renaming a constant would lose earlier purchases, and this check would show it.
  EXPECT_EQ(reopened.GetInt("skin_owned_Leopard", 0), 1);
  EXPECT_EQ(reopened.GetString("snake_skin", ""), "Leopard");
}

// ---- the screen -----------------------------------------------------------------------------

class ShopScreenTest : public uitest::GameCanvasFixture {
 protected:
  // Coins and location index should be set before the call, as the entries show the store at the
  // moment of opening. It returns void because GoogleTest's fatal assertions need that.
  void OpenFromTapToPlay() {
    ASSERT_TRUE(InstantiateCanvas());
    StepFrames(2);
    ASSERT_TRUE(Part("TapToPlay")->activeSelf());
    Tap(CentreOf("TapToPlay/Tween/ShopButton"));
    shop = Get<UIShopPanel>("ShopPanel");
    ASSERT_TRUE(shop);
  }
  // Searches by skin id, so tests do not depend on the order of entries. A fatal assertion cannot
  // be used in a function that returns a value, so a miss is recorded as a failure and gives null.
  UIShopEntry* Entry(const std::string& id) {
    for (auto& e : shop->entries)
      if (e && e->skin && e->skin->id() == id) return e.Get();
    ADD_FAILURE() << "no entry " << id;
    return nullptr;
  }
  // Corners 0 and 2 are diagonal, so their average is the centre: (100, 200) and (300, 600) give a
  // tap at (200, 400).
  void TapEntry(const std::string& id) {
    engine::Vector2 c[4];
    Entry(id)->GetComponent<engine::RectTransform>()->GetScreenCorners(c);
    Tap((c[0] + c[2]) * 0.5f);
  }
  std::string Status(const std::string& id) { return Entry(id)->statusText->text; }
  // Set by OpenFromTapToPlay and not owned here; Entry, TapEntry and Status need it first.
  UIShopPanel* shop = nullptr;
};

TEST_F(ShopScreenTest, OpensFromTapToPlayListsEverySkinAndClosesBack) {
  // Enough for Tiger at 200 but not for Chrome, so both sale states appear at once.
  PlayerData::setPlayerMoney(250);
  PlayerData::setCurSceneIndex(4);  // location 4 won: its skin is earned
  OpenFromTapToPlay();
  EXPECT_EQ(CoreController::gameState, EGameState::Shop);
  EXPECT_TRUE(Part("ShopPanel")->activeInHierarchy());
  EXPECT_FALSE(Part("TapToPlay")->activeSelf());
  ASSERT_EQ(shop->entries.size(), SnakeSkin::All().size());
  EXPECT_EQ(Get<engine::Text>("ShopPanel/Tween/CoinsPill/CoinsCount")->text, "250");

  EXPECT_EQ(Entry("Classic")->state, UIShopEntry::EState::Selected);
  EXPECT_TRUE(Entry("Classic")->selectedMark->activeSelf());
  EXPECT_EQ(Entry("Tiger")->state, UIShopEntry::EState::ForSale);
  EXPECT_EQ(Status("Tiger"), "200");
  EXPECT_TRUE(Entry("Tiger")->coinIcon->activeSelf());
  EXPECT_EQ(Entry("Chrome")->state, UIShopEntry::EState::TooDear);
  // Earned by the location index alone; no coins were spent and it is not yet worn.
  EXPECT_EQ(Entry("Jungle")->state, UIShopEntry::EState::Owned);
  EXPECT_EQ(Entry("Lava")->state, UIShopEntry::EState::NotEarned);
  EXPECT_EQ(Status("Lava"), "WIN LOCATION 8");
  EXPECT_EQ(Status("Gold"), "WIN LOCATION 12");

  // The purchase takes 250 down to 50. The checks after it also look at entries that were not
  // tapped: Classic must lose its mark and Ocean must be judged against the new balance.
  TapEntry("Tiger");
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 50);
  EXPECT_EQ(Entry("Tiger")->state, UIShopEntry::EState::Selected);
  EXPECT_TRUE(Entry("Tiger")->selectedMark->activeSelf());
  EXPECT_FALSE(Entry("Classic")->selectedMark->activeSelf());
  EXPECT_EQ(Entry("Classic")->state, UIShopEntry::EState::Owned);
  EXPECT_EQ(Get<engine::Text>("ShopPanel/Tween/CoinsPill/CoinsCount")->text, "50");
  EXPECT_EQ(Entry("Ocean")->state, UIShopEntry::EState::TooDear);

  // A refused purchase leaves coins, ownership and choice alone, and reports itself both on the
  // entry and in the panel's message line.
  TapEntry("Ocean");
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 50);
  EXPECT_FALSE(SkinStore::IsOwned(*Entry("Ocean")->skin));
  EXPECT_EQ(Status("Ocean"), "NOT ENOUGH COINS");
  EXPECT_EQ(Get<engine::Text>("ShopPanel/Tween/Message")->text, "NOT ENOUGH COINS");
  EXPECT_EQ(SkinStore::SelectedId(), "Tiger");
  StepSeconds(2);
  EXPECT_EQ(Get<engine::Text>("ShopPanel/Tween/Message")->text, "") << "the message goes after a while";

  // Wearing an owned skin is free, which the 50 coins on the tap-to-play screen confirm later.
  TapEntry("Jungle");
  EXPECT_EQ(SkinStore::SelectedId(), "Jungle");
  // A tap on a skin not yet earned must not replace the choice just made.
  TapEntry("Lava");
  EXPECT_EQ(SkinStore::SelectedId(), "Jungle");
  EXPECT_EQ(Entry("Lava")->state, UIShopEntry::EState::NotEarned);

  Tap(CentreOf("ShopPanel/Tween/BackButton"));
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
  EXPECT_FALSE(Part("ShopPanel")->activeSelf());
  EXPECT_TRUE(Part("TapToPlay")->activeSelf());
  EXPECT_EQ(Get<engine::Text>("TapToPlay/Tween/CoinsPill/CoinsCount")->text, "50");

  // Opened again, the entries are the same ones and show the store as it is now.
  const size_t count = shop->entries.size();
  // An unchanged count shows that opening the panel again does not build a second set of entries.
  Tap(CentreOf("TapToPlay/Tween/ShopButton"));
  EXPECT_EQ(shop->entries.size(), count);
  EXPECT_EQ(Entry("Jungle")->state, UIShopEntry::EState::Selected);
}

TEST_F(ShopScreenTest, AWinOwnsTheSkinOfThatLocationBeforeTheShopIsOpened) {
  ASSERT_TRUE(InstantiateCanvas());
  StepFrames(2);
  // Has to precede the event, whose handling awards by the stored index. With 8 stored, Lava (8)
  // and Jungle (4) are owned, while Gold (12) is not.
  PlayerData::setCurSceneIndex(8);  // the win of location 8 moved the index on
  HUB_RAISE(OnGameOver, EventsController::EGameOverReason::Win);
  EXPECT_TRUE(SkinStore::IsOwned(*SnakeSkin::Find("Lava")));
  EXPECT_TRUE(SkinStore::IsOwned(*SnakeSkin::Find("Jungle")));
  EXPECT_FALSE(SkinStore::IsOwned(*SnakeSkin::Find("Gold")));
}

// ---- the snake in play ----------------------------------------------------------------------

class SkinInPlayTest : public testsupport::GameFixture {
 protected:
  // Gives the live segments in the builder's order, head first, leaving out cleared references.
  // The list is empty when there is no builder.
  std::vector<S_Fragment*> Fragments() {
    std::vector<S_Fragment*> out;
    if (SnakeBuilder* b = SnakeBuilder::get.Get())
      for (auto& f : b->snakeFragments)
        if (f) out.push_back(f.Get());
    return out;
  }
};

TEST_F(SkinInPlayTest, TheSnakeWearsTheChosenSkinFatAndThin) {
  // Ownership and choice are both stored before the game starts, since a chosen skin that is not
  // owned would fall back to Classic.
  store().SetInt("skin_owned_Tiger", 1);
  store().SetString("snake_skin", "Tiger");
  StartGame();
  StepFrames(10);
  auto tiger = SnakeSkin::Find("Tiger");
  auto parts = Fragments();
  // Three segments are the least that contain a head, a body and a tail.
  ASSERT_GE(parts.size(), 3u);
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    S_Fragment* f = parts[i];
    // The part follows from the position: with five segments, 0 is the head, 1 to 3 are body and 4
    // is the tail.
    const auto& mat = tiger->MaterialFor(i == 0 ? SnakeSkin::ESkinPart::Head
                                         : i + 1 == parts.size() ? SnakeSkin::ESkinPart::Tail
                                                                 : SnakeSkin::ESkinPart::Body);
    ASSERT_TRUE(f->m_mat);
    EXPECT_EQ(f->m_mat->GetTexture("_MainTex"), mat->GetTexture("_MainTex"));
    // The blend to the thin colour writes _BaseColor per segment. On a shared material it would
    // recolour the skin itself and the other segments with it, while the texture can be shared.
    EXPECT_NE(f->m_mat, mat) << "each segment has its own instance";
    EXPECT_TRUE(f->m_mat->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(f->defaultColor, mat->GetColor("_BaseColor"));
  }
  // Thin: every segment blends towards the skin's thin colour, not the builder's.
  CoreController::get->StartGame();
  // Stands in for a finger held on the play area; it stays pressed while the snake thins.
  UIPlayRect::get->pressed = true;
  StepSeconds(1.5f);
  ASSERT_FALSE(SnakeController::get->isLarge);
  for (S_Fragment* f : Fragments()) {
    engine::Color c = f->m_mat->GetColor("_BaseColor");
    EXPECT_NEAR(c.b, tiger->thinColor.b, 0.05f);
    // Guards the check above: the skin's blue must be clearly apart from the builder's, or a snake
    // that ignored the skin could pass too.
    EXPECT_GT(std::abs(c.b - SnakeBuilder::get->smallColor.b), 0.2f);
  }
}

TEST_F(SkinInPlayTest, WithoutAChoiceTheSnakeKeepsItsOwnLookAndABuyInTheShopDressesIt) {
  StartGame();
  StepFrames(10);
  auto before = Fragments();
  ASSERT_FALSE(before.empty());
  // Kept as a copy, because the segment's material changes when the skin is bought.
  const auto classic = before[0]->m_mat->GetColor("_BaseColor");
  EXPECT_FALSE(before[0]->hasSkinThinColor);

  PlayerData::setPlayerMoney(1000);
  // The panel wakes when first shown: reached the way the tap-to-play control reaches it.
  ASSERT_TRUE(UITapToPlay::get);
  UIShopPanel* shop = UITapToPlay::get->shopPanel.Get();
  ASSERT_TRUE(shop);
  shop->Open();
  // Choose takes a position in the entries, so the id is turned into an index first.
  int chrome = -1;
  for (size_t i = 0; i < shop->entries.size(); ++i)
    if (shop->entries[i]->skin->id() == "Chrome") chrome = static_cast<int>(i);
  ASSERT_EQ(shop->Choose(chrome), Result::Bought);
  auto mat = SnakeSkin::Find("Chrome")->bodyMaterial;
  // The snake already standing in the scene is dressed at once, without a restart. Each segment's
  // skinPart picks the material it is compared with.
  for (S_Fragment* f : Fragments()) {
    EXPECT_EQ(f->m_mat->GetTexture("_MainTex"), SnakeSkin::Find("Chrome")->MaterialFor(f->skinPart)->GetTexture("_MainTex"));
    EXPECT_TRUE(f->hasSkinThinColor);
  }
  EXPECT_NE(Fragments()[0]->m_mat->GetColor("_BaseColor"), classic);
  shop->Close();
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
}

// ---- previews through GL --------------------------------------------------------------------

class ShopPictureTest : public uitest::GameCanvasFixture {
 protected:
  // The preview caches are reached through a static call and so outlast a single test. They are
  // emptied on both sides, so this test draws its own pictures and leaves none behind.
  void SetUp() override {
    GameCanvasFixture::SetUp();
    PreviewController::ResetCaches();
  }
  void TearDown() override {
    GameCanvasFixture::TearDown();
    PreviewController::ResetCaches();
  }
};

TEST_F(ShopPictureTest, EveryEntryShowsAPictureOfItsSkin) {
  engine::Window* w = testsupport::OffscreenWindow(540, 960, false);
  if (!w) GTEST_SKIP() << "no offscreen GL";
  auto gl = std::make_unique<engine::GLBackend>(*w);
  if (!gl->ok()) GTEST_SKIP() << "no GL";
  // Ownership moves to the render system, so ok() is asked beforehand. The backend must be in
  // place before the canvas is created, as the previews are drawn through it.
  runtime().Module<engine::RenderSystem>().SetBackend(std::move(gl));
  engine::SceneObject* sun = runtime().CreateObject("Sun");
  // The light's angle and the camera's background are fixed values because the stored picture at
  // the end depends on them.
  sun->transform().SetRotation(engine::math::Euler({50, -30, 0}));
  sun->AddComponent<engine::Light>()->intensity = 1;
  auto* cam = runtime().CreateObject("Main Camera")->AddComponent<engine::Camera>();
  cam->backgroundColor = engine::Color(0.3f, 0.5f, 0.8f, 1);

  PlayerData::setPlayerMoney(250);
  ASSERT_TRUE(InstantiateCanvas());
  StepFrames(2);
  ASSERT_TRUE(PreviewController::isPreviewsReady);
  Tap(CentreOf("TapToPlay/Tween/ShopButton"));
  StepFrames(3);  // a preview image shows its picture two frames after it starts
  auto* shop = Get<UIShopPanel>("ShopPanel");
  ASSERT_TRUE(shop);
  std::map<std::string, engine::Color> mean;
  for (auto& e : shop->entries) {
    SCOPED_TRACE(e->skin->id());
    auto* image = e->preview->image.Get();
    ASSERT_TRUE(image && image->sprite) << "no picture";
    const engine::Texture2D& t = *image->sprite;
    int covered = 0;
    float sum[3] = {0, 0, 0};
    // Every fourth pixel in both directions is enough for an average and reads about a sixteenth
    // of the picture.
    for (int y = 0; y < t.height(); y += 4)
      for (int x = 0; x < t.width(); x += 4) {
        engine::Color p = t.GetPixel(x, y);
        // Mostly transparent pixels are background and would pull the mean colour away from the
        // skin's.
        if (p.a < 0.5f) continue;
        ++covered;
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
      }
    // For a 256 by 256 picture this is 64 * 64 = 4096 samples, so the snake must cover more than
    // 341 and fewer than 2048 of them.
    const int samples = (t.width() / 4) * (t.height() / 4);
    // The snake fills a band of the picture: neither an empty picture nor one full of it.
    EXPECT_GT(covered, samples / 12);
    EXPECT_LT(covered, samples / 2);
    // The coverage checks do not stop the test, so an empty picture still gets here; the floor of
    // 1 avoids a division by zero.
    const float n = static_cast<float>(std::max(covered, 1));
    mean[e->skin->id()] = engine::Color(sum[0] / n, sum[1] / n, sum[2] / n, 1);
  }
  // Each picture is its own skin's: the blue one is bluer than the tiger, the tiger redder.
  EXPECT_GT(mean["Ocean"].b, mean["Tiger"].b + 0.15f);
  // The margins compare skins with each other instead of with exact colours, which leaves room for
  // lighting and driver differences.
  EXPECT_GT(mean["Tiger"].r, mean["Ocean"].r + 0.3f);
  EXPECT_GT(mean["Classic"].g, mean["Classic"].r);

  engine::Texture2D shot;
  // Draws a fresh frame for ReadScreen to copy.
  StepFrame();
  ASSERT_TRUE(runtime().Module<engine::RenderSystem>().ReadScreen(shot));
  testsupport::ExpectMatchesGolden(shot, SERPENT_SOURCE_DIR "/tests/game/ui/golden/shop.png");
}

}  // namespace
