// The account and message dialogs' state in the home controller, against the
// stand-in provider: registration and its captcha, feedback, the CD key, the
// update offer, the bulletins and their read marks, the browser sign-in, and
// sign-out's treatment of the sign-in fields.
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "standin/provider_defaults.h"
#include "support/debug_capture.h"
#include "support/home_controller_fixture.h"
#include "support/qstring_printer.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

using Json = nlohmann::ordered_json;

// Makes the stand-in answer `path` with the provider's refusal.
void refuse(test::StandinProvider& provider, const std::string& path, int code,
            const std::string& message) {
  // The reply is well-formed JSON with a non-success code and null data, so the controller meets a
  // provider's answer and not a broken connection. A test that later needs the real answer on the
  // same path calls faults.clear(path) first, as the feedback and bulletin cases do.
  provider.standin().account().faults.set(
      path, standin::HttpReply::json({{"code", code}, {"msg", message}, {"data", nullptr}}));
}

// Both forms of picture text are accepted: a data address loses its prefix, and plain Base64,
// having no comma, comes back whole. The row "a,b,c" giving "c" fixes the cut at the last comma; a
// cut at the first would give "b,c". Empty text stays empty.
TEST(CaptchaPayload, IsTheTextAfterTheLastComma) {
  const struct {
    QString img;
    QString payload;
  } cases[] = {{"data:image/png;base64,AAAA", "AAAA"},
               {"data:image/svg+xml;base64,PHN2Zz4=", "PHN2Zz4="},
               {"AAAA", "AAAA"},
               {"a,b,c", "c"},
               {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(LoginViewModel::captchaPayload(c.img), c.payload) << c.img.toStdString();
  }
}

// One row of the table. The toast field also selects which half of the test runs: a text means the
// form must be stopped before any request, nullptr means it must reach the provider.
struct RegisterCheck {
  const char* name;
  const char* email;
  const char* password;
  const char* code;
  const char* toast;  // none: the form goes out
};

class RegistrationChecks : public HomePageControllerTest,
                           public ::testing::WithParamInterface<RegisterCheck> {};

// The fields are checked in the order email, password, code, and checking stops at the first empty
// one. The row "all_empty" shows this: three fields are empty, yet the toast list holds the email
// text alone.
TEST_P(RegistrationChecks, ReportTheFirstEmptyFieldAndSendNothing) {
  auto* c = start();
  LoginViewModel* form = c->loginViewModel;
  form->emailController.setText(GetParam().email);
  form->passwordController.setText(GetParam().password);
  form->codeController.setText(GetParam().code);
  // Starting the controller can leave requests and toasts of its own, so both records are emptied
  // here. What is asserted below then belongs to registerAccount.
  provider_.standin().requestLog().clear();
  effects_.toastsByKind.clear();
  bool registered = false;
  form->registerAccount([&] { registered = true; });
  if (GetParam().toast != nullptr) {
    EXPECT_EQ(effects_.toastsOf(ToastKind::Info), QStringList{GetParam().toast});
    // A request that must not happen cannot be waited for, so a stray one gets 100 ms to reach the
    // log before the count. The toast above is read without waiting, which means registerAccount
    // has to raise it before it returns.
    QTest::qWait(100);
    EXPECT_EQ(countOf("/api/register"), 0);
    return;
  }
  // Filled in, it goes out as typed, with the captcha id of the moment (none
  // has arrived here), and the provider's refusal changes nothing.
  const auto sent = provider_.requestFor("/api/register");
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ((*sent)["form"]["email"], GetParam().email);
  EXPECT_EQ((*sent)["form"]["captcha_verify"], GetParam().code);
  EXPECT_EQ((*sent)["form"]["captchaId"], "");
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  // The report closes with the name of the operation on a line of its own. Matching only the end
  // leaves the provider's message in front of it free to change.
  EXPECT_TRUE(effects_.errors.front().endsWith("\n-register-"))
      << effects_.errors.front().toStdString();
  EXPECT_FALSE(registered);
  EXPECT_FALSE(c->account->isLogin().value());
}

// Each row's name becomes part of the test's name, and GoogleTest accepts only letters, digits and
// underscores there. The last row's code is a single space: the emptiness check does not trim, so
// the space counts as filled in and is sent as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, RegistrationChecks,
    ::testing::Values(
        RegisterCheck{"all_empty", "", "", "", "Please enter email address"},
        RegisterCheck{"email_empty", "", "pw", "abcd", "Please enter email address"},
        RegisterCheck{"password_empty", "a@b.example", "", "", "Please enter password"},
        RegisterCheck{"code_empty", "a@b.example", "pw", "", "Please enter confirmPassword"},
        // A one-character password is the provider's to judge.
        RegisterCheck{"one_character_password", "a@b.example", "x", " ", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one registration from the opened form to a signed-in controller: captcha, form, stored
// account, engine start and area list. The last checks mark where registration differs from an
// ordinary sign-in.
TEST_F(HomePageControllerTest, RegistrationWithTheCaptchaSignsTheNewAccountIn) {
  auto* c = start();
  // A marker in the sign-in dialog's own field. It must still be there at the end, which shows
  // that registering under another email does not write to that dialog.
  c->dialogFields.loginEmailController.setText("kept@example.com");
  LoginViewModel* form = c->loginViewModel;
  form->emailController.setText("stale");
  form->prepareForm();
  EXPECT_EQ(form->emailController.text(), "") << "each opening starts empty";
  // The captcha comes by request, so its id is awaited. The picture is then read without a wait of
  // its own, so id and picture have to be set together.
  ASSERT_TRUE(waitUntil([&] { return !form->captchaId.value().isEmpty(); }));
  // The stand-in sends a data address; the picture's Base64 text stays.
  EXPECT_FALSE(form->captchaImage.value().contains(','));
  // QByteArray::fromBase64 skips characters it does not know, so even a whole data address would
  // decode to something. That is why the comma check comes first; this line adds that the
  // remaining text is not empty.
  EXPECT_FALSE(QByteArray::fromBase64(form->captchaImage.value().toLatin1()).isEmpty());
  // The test cannot read the picture, so it asks the provider's captcha store for the text that
  // belongs to this id. Using the id the form holds also proves that it is one the provider
  // issued.
  const auto answer =
      provider_.standin().account().captchas.textOf(form->captchaId.value().toStdString());
  ASSERT_TRUE(answer.has_value());

  form->emailController.setText("new@user.example");
  form->passwordController.setText("hunter22");
  form->codeController.setText(QString::fromStdString(*answer));
  // From here the log holds only what registering causes, which gives the later counts of one area
  // list and no bulletins their meaning.
  provider_.standin().requestLog().clear();
  int closed = 0;
  form->registerAccount([&] { ++closed; });
  // The callback is the signal that registration is complete. Login state and storage are read
  // straight after it, so registerAccount has to set both before it calls back. The engine start
  // and the area list may follow later and get waits of their own.
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_TRUE(c->account->isLogin().value());
  EXPECT_TRUE(storage().getIsLogin());
  ASSERT_TRUE(storage().getLoginModel().has_value());
  EXPECT_EQ(storage().getLoginModel()->info->email, "new@user.example");
  EXPECT_TRUE(waitUntil([&] { return callsOf("start").size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return countOf("/v2/get_area_list") == 1; }));
  // Less than a sign-in: neither form is refilled and no bulletins are asked.
  EXPECT_EQ(c->dialogFields.loginEmailController.text(), "kept@example.com");
  EXPECT_EQ(c->feedbackViewModel->feedbackEmailController.text(), "");
  EXPECT_EQ(countOf("/api/bulletin"), 0);
}

// The captcha's id and picture must change together or not at all. If a failed request emptied or
// replaced just one of them, the user would type the text of one captcha while the form sent the
// id of another.
TEST_F(HomePageControllerTest, AFailedCaptchaKeepsThePreviousOne) {
  auto* c = start();
  LoginViewModel* form = c->loginViewModel;
  form->getPicCode();
  ASSERT_TRUE(waitUntil([&] { return !form->captchaId.value().isEmpty(); }));
  const QString id = form->captchaId.value();
  const QString image = form->captchaImage.value();
  refuse(provider_, "/api/getCaptcha", 7, "Too many requests");
  form->getPicCode();
  // The error report shows that the refusal has been handled. Without this wait the comparisons
  // would run before the reply and pass whatever the failure does.
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  EXPECT_EQ(form->captchaId.value(), id);
  EXPECT_EQ(form->captchaImage.value(), image);
}

// Three attempts share one counter: the empty form and the refused one must leave it at 0, and the
// accepted one takes it to 1. The dialog closes through this callback, so the counter stands for
// closing.
TEST_F(HomePageControllerTest, FeedbackNeedsADescriptionAndClosesItsDialogWhenSent) {
  auto* c = start();
  FeedbackViewModel* form = c->feedbackViewModel;
  effects_.toastsByKind.clear();
  int closed = 0;
  // Filling in the name alone shows that it does not make up for a missing description. The last
  // attempt is the reverse: a description without a name is accepted.
  form->nameController.setText("Alice");
  form->feedback([&] { ++closed; });
  EXPECT_EQ(effects_.toastsOf(ToastKind::Info),
            QStringList{"\"Detailed description\" Can not be empty!"});
  QTest::qWait(100);
  EXPECT_EQ(countOf("/api/feedback"), 0);

  // Refused: the report only, and the dialog stays.
  form->nameController.clear();
  form->contentController.setText("Ports drop after an hour");
  refuse(provider_, "/api/feedback", 5, "Service busy");
  form->feedback([&] { ++closed; });
  // The error list has not been cleared since the start, so a size of exactly 1 also shows that
  // the empty form raised a toast and no error.
  ASSERT_TRUE(waitUntil([&] { return effects_.errors.size() == 1; }));
  EXPECT_EQ(closed, 0);

  provider_.standin().account().faults.clear("/api/feedback");
  // The refused attempt is still in the log with the same path, so it is dropped to make the form
  // read below that of the accepted attempt.
  provider_.standin().requestLog().clear();
  form->feedback([&] { ++closed; });
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(effects_.toastsOf(ToastKind::Success), QStringList{"Feedback success"});
  const auto sent = provider_.requestFor("/api/feedback");
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ((*sent)["form"]["name"], "") << "an empty name goes out empty";
  EXPECT_EQ((*sent)["form"]["content"], "Ports drop after an hour");
  EXPECT_EQ(form->contentController.text(), "Ports drop after an hour") << "kept";
}

TEST_F(HomePageControllerTest, CdKeyIsRefusedEmptySentAsTypedAndRedeemedOnCodeZeroOrOne) {
  storeSignIn();
  auto* c = start();
  // The starting balance has to be known before a key is redeemed. The demo key adds 100, so the
  // later check for 1100 depends on this 1000.
  ASSERT_TRUE(waitUntil([&] { return c->account->ipBalance().value() == 1000; }));
  // Opens the dialog, types the key and empties the records, in that order, so that whatever they
  // hold afterwards comes from exchangeCdk. The key is set after the dialog is shown because it
  // must be what the field holds when the exchange reads it.
  const auto redeem = [&](const QString& key) {
    c->dialogs->showCdkViewAlert();
    c->dialogFields.cdkController.setText(key);
    effects_.toastsByKind.clear();
    effects_.errors.clear();
    provider_.standin().requestLog().clear();
    c->account->exchangeCdk();
  };

  redeem("");
  EXPECT_EQ(effects_.toastsOf(ToastKind::Info), QStringList{"please enter the Cdkey redeem code"});
  QTest::qWait(100);
  EXPECT_EQ(countOf("/user/exchange_ent_cdk_to_ip"), 0);

  // Spaces are a key like any other; the provider refuses it and the
  // dialog stays open with it.
  redeem("   ");
  const auto sent = provider_.requestFor("/user/exchange_ent_cdk_to_ip");
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ((*sent)["form"]["cdk"], "   ");
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  // By now redeem has asked for this dialog twice without a successful exchange between, and the
  // list still holds one entry: asking again must not stack a second dialog.
  EXPECT_EQ(effects_.openDialogs(), QList<DialogKind>{DialogKind::CdKey});
  EXPECT_EQ(c->dialogFields.cdkController.text(), "   ");

  redeem(standin::kDemoCdKey);
  ASSERT_TRUE(waitUntil([&] { return effects_.openDialogs().isEmpty(); }));
  EXPECT_EQ(effects_.toastsOf(ToastKind::Success), QStringList{"Exchange successfully"});
  EXPECT_TRUE(waitUntil([&] { return c->account->ipBalance().value() == 1100; }));

  // The provider's code 1 counts as redeemed too.
  refuse(provider_, "/user/exchange_ent_cdk_to_ip", 1, "Exchange successfully");
  // The fixed reply does not look at the key, so any text will do here. What is tested is that
  // code 1 takes the same path as code 0, closing the dialog and showing the success toast.
  redeem("ANY-KEY");
  ASSERT_TRUE(waitUntil([&] { return effects_.openDialogs().isEmpty(); }));
  EXPECT_EQ(effects_.toastsOf(ToastKind::Success), QStringList{"Exchange successfully"});
}

// One form of the offer and its effect. The flag stays applies to both answers, dismissing and
// accepting: a forced offer remains on screen even after its download page has been opened.
struct UpdateCase {
  const char* name;
  std::optional<QString> force;  // "force_update"; none: absent
  QString downUrl;
  bool stays;
};

class UpdateOffer : public HomePageControllerTest,
                    public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateOffer, ForcedStaysOptionalGoesAndTheDownloadPageOpens) {
  // The record starts as an optional offer, then its force flag is overwritten with the row's text
  // or removed altogether. The offer has to be in place before start(), because the controller
  // asks for updates while starting.
  Json offer = standin::updateOfferRecord(false);
  if (GetParam().force) {
    offer["force_update"] = GetParam().force->toStdString();
  } else {
    offer.erase("force_update");
  }
  offer["down_url"] = GetParam().downUrl.toStdString();
  provider_.standin().account().content.setUpdateOffer(offer);
  auto* c = start();
  ASSERT_TRUE(waitUntil([&] { return c->chrome.isOpen(RootPageChrome::Overlay::Update).value(); }));
  EXPECT_TRUE(c->providerData->updateModel().value().desc->contains("2.0.0"));

  const QStringList required =
      GetParam().stays ? QStringList{"Please update it before using"} : QStringList{};
  c->providerData->dismissUpdate();
  EXPECT_EQ(c->chrome.isOpen(RootPageChrome::Overlay::Update).value(), GetParam().stays);
  EXPECT_EQ(effects_.toastsOf(ToastKind::Info), required);
  // Dismissing has closed an optional offer, so it is opened again for the second answer. The
  // toasts are emptied as well; otherwise a forced offer would show its notice twice and not match
  // the one-entry list.
  c->chrome.open(RootPageChrome::Overlay::Update);
  effects_.toastsByKind.clear();
  c->providerData->acceptUpdate();
  EXPECT_EQ(c->chrome.isOpen(RootPageChrome::Overlay::Update).value(), GetParam().stays);
  EXPECT_EQ(effects_.toastsOf(ToastKind::Info), required);
  // The browsed list is not cleared between the two answers, so one entry also proves that
  // dismissing opened nothing. An empty address must open no page at all, not an empty one.
  const QList<QUrl> opened =
      GetParam().downUrl.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(GetParam().downUrl)};
  EXPECT_EQ(effects_.browsed, opened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateOffer,
    ::testing::Values(
        UpdateCase{"forced", "true", "https://www.kivproxy.example/download", true},
        UpdateCase{"optional", "false", "https://www.kivproxy.example/download", false},
        UpdateCase{"absent_is_optional", std::nullopt, "https://www.kivproxy.example/d", false},
        // Only the exact text "true" forces.
        UpdateCase{"upper_case_is_not_true", "TRUE", "https://www.kivproxy.example/d", false},
        UpdateCase{"no_download_page", "false", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each record says been_read 0, so a read mark seen in the tests comes from the controller and not
// from the provider. Without a body the "describe" key is left out entirely, which differs from
// sending it empty.
Json bulletin(int id, const char* title, std::optional<const char*> body) {
  Json record{{"id", id}, {"title", title}, {"subtitle", "s"}, {"been_read", 0}, {"top", 0}};
  if (body) record["describe"] = *body;
  return record;
}

TEST_F(HomePageControllerTest, ReadMarksFollowTheBulletinIdAcrossARefetch) {
  auto& content = provider_.standin().account().content;
  content.setBulletins(
      Json::array({bulletin(1, "one", "<p>first</p>"), bulletin(2, "two", std::nullopt),
                   bulletin(3, "three", "<p>3</p>")}));
  auto* c = start();
  c->providerData->GetHomeMeeage();
  ASSERT_TRUE(waitUntil([&] { return c->providerData->messageList().size() == 3; }));

  // The notice card's "View Details": the first bulletin, once.
  c->providerData->viewNoticeDetails();
  // viewNoticeDetails leaves a request to select the first bulletin, and this call uses it up.
  // When it is called again after bulletin 2 is selected, nothing may happen; a second selection
  // would bring "<p>first</p>" back into the pane.
  c->providerData->autoSelectFirstMessage();
  EXPECT_EQ(c->providerData->messageDetail().value(), "<p>first</p>");
  EXPECT_FALSE(c->chrome.autoSelectMessage().value());
  c->providerData->selectMessage(1);
  EXPECT_EQ(c->providerData->messageDetail().value(), "") << "no body, an empty pane";
  c->providerData->autoSelectFirstMessage();
  EXPECT_EQ(c->providerData->messageDetail().value(), "") << "asked once";

  // Bulletin 2 moves up, 1 is gone, 4 is new.
  content.setBulletins(Json::array({bulletin(2, "two", "<p>2</p>"), bulletin(4, "four", "<p>4</p>"),
                                    bulletin(3, "three", "<p>3</p>")}));
  c->providerData->GetHomeMeeage();
  // Both lists have three entries, so the size cannot tell whether the new one has arrived. The
  // first id changing from 1 to 2 can.
  ASSERT_TRUE(waitUntil([&] { return c->providerData->messageList().at(0).id == 2; }));
  // Bulletins 1 and 2 were read, at positions 0 and 1. The new order is 2, 4, 3, so marks kept by
  // id give read, unread, unread. Marks kept by position would wrongly show bulletin 4 as read.
  EXPECT_TRUE(c->providerData->messageList().at(0).isRead);
  EXPECT_FALSE(c->providerData->messageList().at(1).isRead);
  EXPECT_FALSE(c->providerData->messageList().at(2).isRead);
  EXPECT_EQ(c->providerData->messageDetail().value(), "") << "the refetch leaves the pane";

  c->providerData->readAllMessages();
  for (const auto& message : c->providerData->messageList().value()) EXPECT_TRUE(message.isRead);
  // A failed refetch leaves the list and its marks.
  refuse(provider_, "/api/bulletin", 5, "Service busy");
  c->providerData->GetHomeMeeage();
  ASSERT_TRUE(waitUntil([&] { return !effects_.errors.isEmpty(); }));
  EXPECT_EQ(c->providerData->messageList().size(), 3);
  EXPECT_TRUE(c->providerData->messageList().at(2).isRead);
  // The bulletins of a new sign-in start unread.
  provider_.standin().account().faults.clear("/api/bulletin");
  // Unlike GetHomeMeeage, this call drops the marks. All three bulletins were read a moment ago,
  // so an unread first entry can only come from the new list and serves as the signal that it has
  // arrived.
  c->providerData->XGetHomeMeeage();
  ASSERT_TRUE(waitUntil([&] { return !c->providerData->messageList().at(0).isRead; }));
  c->providerData->closeMessageView();
  EXPECT_FALSE(c->chrome.isOpen(RootPageChrome::Overlay::Messages).value());
}

TEST_F(HomePageControllerTest, BrowserSignInOpensThePageOfTheAccountApiAndPolls) {
  auto* c = start();
  int closed = 0;
  effects_.browserAvailable = false;
  // The error is raised before this call returns, so it is checked without a wait. The callback
  // adds to the counter shared with the second attempt, whose final value of 1 shows that this one
  // did not call back.
  c->account->signInWithBrowser([&] { ++closed; });
  EXPECT_EQ(effects_.errors, QStringList{"Could not open the browser"});
  EXPECT_FALSE(c->account->googleLoginPoll().isRunning()) << "nobody could finish it";

  effects_.browserAvailable = true;
  {
    test::DebugCapture log;
    c->account->signInWithBrowser([&] { ++closed; });
    const QString device = c->uuid();
    const QUrl page(QString::fromStdString(provider_.standin().accountApiUrl()) +
                    "/web/googlelogin?device=" + device);
    EXPECT_EQ(effects_.browsed, QList<QUrl>{page});
    EXPECT_EQ(log.startingWith("[GoogleLogin]"),
              QStringList{"[GoogleLogin] opening " + page.toString()})
        << "the customer can open it by hand";
  }
  const QString device = c->uuid();
  // Two status requests show that a "not yet" answer leaves the poll running. The error list still
  // holds the single entry of the failed browser start.
  ASSERT_TRUE(waitUntil([&] { return countOf("/api/google_login_status") >= 2; }));
  EXPECT_FALSE(c->account->isLogin().value());
  EXPECT_EQ(effects_.errors.size(), 1) << "not yet is silent";

  // Stands for the user finishing in the browser. The provider ties the sign-in to the device id
  // that the opened page carried, so the next poll under that id finds the account.
  provider_.standin().account().sessions.markDeviceSignedIn(device.toStdString(), kUser);
  ASSERT_TRUE(waitUntil([&] { return c->account->isLogin().value(); }));
  EXPECT_TRUE(waitUntil([&] { return !c->account->googleLoginPoll().isRunning(); }));
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(waitUntil([&] { return countOf("/api/bulletin") == 1; })) << "and the bulletins";
}

TEST_F(HomePageControllerTest, SignOutEmptiesThePasswordFieldAndKeepsTheEmail) {
  storeSignIn();
  auto* c = start();
  ASSERT_TRUE(waitUntil([&] { return c->account->isLogin().value(); }));
  // The password field is filled from the stored sign-in. Waiting for that matters: on a field
  // that was still empty, the check after logout would pass without logout doing anything.
  ASSERT_TRUE(waitUntil([&] { return c->dialogFields.loginPasswordController.text() == kPassword; }));
  c->logout();
  EXPECT_EQ(c->dialogFields.loginEmailController.text(), kUser);
  EXPECT_EQ(c->dialogFields.loginPasswordController.text(), "");
}

}  // namespace
}  // namespace kiv::ui
