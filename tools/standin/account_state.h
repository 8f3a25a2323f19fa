#pragma once

#include "captcha_book.h"
#include "provider_content.h"
#include "reply_faults.h"
#include "session_table.h"
#include "user_lists.h"

namespace kiv::standin {

// What the account API remembers while it runs, beyond the accounts and balances of
// StandinControls. Each part is thread-safe on its own.
struct AccountState {
  SessionTable sessions;
  CaptchaBook captchas;
  UserLists lists;
  ProviderContent content;
  ReplyFaults faults;
};

}  // namespace kiv::standin
