#pragma once

// Signs the stand-in's test account in through the provider repository and
// stores the sign-in, as a finished sign-in leaves it for the next start.

#include <gtest/gtest.h>

#include <optional>

#include "http/request_repository.h"
#include "standin_provider.h"
#include "utils/local_storage.h"

namespace kiv::test {

inline constexpr char kTestUser[] = "alice@example.com";
inline constexpr char kTestPassword[] = "secret-pw";

inline ui::LoginModel storeSignIn(ui::RequestRepository& repository, ui::LocalStorage& storage,
                                  const char* user = kTestUser,
                                  const char* password = kTestPassword) {
  std::optional<ui::LoginModel> login;
  repository.login(user, password, {}, [&](const ui::LoginModel& m) { login = m; });
  EXPECT_TRUE(waitUntil([&] { return login.has_value(); }));
  if (!login) return {};
  storage.saveLoginModel(*login);
  storage.saveIsLogin(true);
  return *login;
}

}  // namespace kiv::test
