#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "http/request.h"
#include "model/config_model.h"
#include "model/favoriteList_model.h"
#include "model/home_message_model.h"
#include "model/home_partner_model.h"
#include "model/isp_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/popup_model.h"
#include "model/postal_model.h"
#include "model/todayList_model.h"
#include "model/update_model.h"
#include "utils/local_storage.h"

namespace kiv::ui {

template <typename T>
using Receive = std::function<void(const T&)>;
using Notify = std::function<void()>;

// The criteria of a line-list query, as the line-resource API names them
// ("zip" is sent as "postal"). `user` is the enciphered account name and
// `pwd` the stored password as the provider delivered it (enciphered).
struct LineListQuery {
  QString user{};
  QString pwd{};
  QString city{};
  QString country{};
  QString endip{};
  QString isp{};
  int num = 0;
  QString startip{};
  QString state{};
  QString zip{};
};

// The provider's two web APIs, one method per endpoint. Every method posts a
// form through the request layer and returns at once; the answer arrives through
// the callbacks on a later turn of the event loop.
//
// `fail` receives transport failures (1004 time-out, 9999 ...) and provider
// error codes with their message. `done`, where a method has one, is the
// awaited result: it runs last, with the fallback value (0, an empty list)
// after any failure. An answer whose data has an unexpected shape calls no
// success callback: it is a failure with NetError::kUnreadable and "Data
// parsing error". The list calls (today list, line list, favourites) take a
// list or null (the empty list) as their data; an object, a text, a number
// or no data at all is such a failure. An entry of a list that does not read
// is left out (with a debug line).
//
// Holds no state of its own: it posts through the request layer it is given
// and reads the session from the settings store.
class RequestRepository : public QObject {
  Q_OBJECT
 public:
  RequestRepository(const Request& request, LocalStorage& storage, QObject* parent = nullptr)
      : QObject(parent), request_(request), storage_(storage) {}

  // ---- Account API ----

  // "/api/login" {username, password}; the loading overlay unless told
  // not to; the error overlay shows every failure. Success: the sign-in.
  void login(const QString& username, const QString& password, FailCallback fail,
             Receive<LoginModel> success, bool isLoading = true) const;
  // "/api/register" {email, password, captcha_verify, captchaId}; loading
  // overlay; every failure only shows the error overlay.
  void userRegister(const QString& email, const QString& password, const QString& captcha,
                    const QString& captchaId, Receive<LoginModel> success) const;
  // "/api/getCaptcha"; loading overlay. Success: the raw data ("img", "captchaId").
  void GetPicCode(Receive<Json> success) const;
  // "/api/google_login_status" {device}. Success on code 0 and 1; -1 is silent.
  void cheakGoogleLogingRequest(const QString& device, FailCallback fail,
                                Receive<LoginModel> success) const;
  // "/api/logout"; prints "Logout succeeded" (code 1 is silent).
  void logout() const;
  // "/api/get_ip_balance" {session-id}. Success and done: "ip_num" (done: 0
  // when no data came).
  void getIpsNumberRequest(FailCallback fail, bool isLoading, Receive<int> success,
                           Receive<int> done = {}) const;
  // "/api/get_flow_balance" {session-id}. Success and done: "balance"; code -1
  // calls neither callback and shows nothing.
  void getFlowNumberRequest(FailCallback fail, bool isLoading, Receive<int> success,
                            Receive<int> done = {}) const;
  // "/api/config". Stores "ConfigModel", then success with the record.
  void configRequest(FailCallback fail, Receive<ConfigModel> success) const;
  // "/api/check_update" {version}. Success: the update, or none for codes 2
  // and 3 and for empty data.
  void checkUpdateRequest(FailCallback fail, Receive<std::optional<UpdateModel>> success,
                          const QString& version) const;
  // "/api/advert" {pos: 1}. Success: the pop-up, or none for code -1 and for
  // empty data.
  void popupRequest(FailCallback fail, Receive<std::optional<PopupModel>> success) const;
  // "/api/bulletin". Success and done: the bulletins (empty for no data).
  void getMessageRequest(FailCallback fail, Receive<QList<HomeMessageModel>> success,
                         Receive<QList<HomeMessageModel>> done = {}) const;
  // "/api/get_partner_info". Success and done: the partners (empty unless a list came).
  void getPatren(FailCallback fail, Receive<QList<HomePartnerModel>> success,
                 Receive<QList<HomePartnerModel>> done = {}) const;
  // "/api/feedback" {name, content, email}.
  void feedbackRequest(const QString& name, const QString& content, const QString& email,
                       Notify success) const;
  // "/user/exchange_ent_cdk_to_ip" {cdk}. Success on code 0 and code 1.
  void exchangeCdkRequest(const QString& cdk, Notify success) const;
  // "/api/check_ip". Success: the data's "ip", on code 0 and on code -1.
  void checkIpRequest(FailCallback fail, bool isLoading, Receive<QString> success) const;
  // "/api/return_ip" {ip, sn}; loading overlay. Success: the raw data.
  void returnIpRequest(const QString& ip, const QString& sn, FailCallback fail,
                       Receive<Json> success) const;
  // "/v2/get_today_info" {username, type: 0 per-IP, 3 traffic}. Success: the
  // entries and how many were left out; after a failure `fail` runs, then
  // success with an empty answer. `done` runs after the success callback.
  void SgetTodayListRequest(const QString& username, FailCallback fail, bool isLoading,
                            Receive<ListAnswer<TodayListModel>> success, int type,
                            Notify done = {}) const;
  // "/api/add_today_list" {ip, sn (deciphered here), server, country, state,
  // city, sessionId, ttype: "3"}. Reports nothing; failures go to debug lines
  // and the error overlay.
  void MianAddTodayListRequest(const QString& ip, const QString& sn, const QString& server,
                               const QString& country, const QString& state, const QString& city,
                               const QString& sessionId) const;
  // "/api/add_today_list_batch" {data: JSON text}, past the answer envelope:
  // every HTTP answer is a success; `fail` gets transport failures only; no
  // error overlay.
  void MianAddTodayListBatchRequest(const QString& data, FailCallback fail, Notify success) const;
  // "/api/fetch_collect_ips" {username, type: "flow" only for traffic}.
  // Success: the favourites (empty for no data).
  void getCollectListRequest(const QString& username, FailCallback fail, bool isLoading,
                             Receive<QList<FavoriteListModel>> success, bool traffic) const;
  // "/api/add_collect_ip" {ip, sn}. Success: the raw data.
  void addCollectRequest(const QString& ip, const QString& sn, FailCallback fail,
                         Receive<Json> success) const;
  // "/api/del_collect_ip" {ip, sn}. Success: the raw data.
  void delCollectRequest(const QString& ip, const QString& sn, Receive<Json> success) const;
  // "/api/update_collect_ip" {ip, remark, sn}; loading overlay; provider
  // errors are neither reported nor shown.
  void addCollectRemarkRequest(const QString& ip, const QString& remark, const QString& sn,
                               Receive<Json> success) const;
  // "/api/get_static_line", past the answer envelope: the answer's object
  // (the account's static IPs in "ret_data", whether its identity is
  // verified in "msg"); `fail` gets transport failures and an answer that
  // is no object (NetError::kUnreadable); no overlay.
  void getStaticLineRequest(FailCallback fail, Receive<Json> answered) const;
  // "/v2/get_asn_list". Success: ISP entries per location key (the caller
  // stores them under "isp_json").
  void getIspListRequest(Receive<KeyedLists<IspModel>> success) const;

  // ---- Line-resource API ----

  // "/v2/get_line_list". Success and done: the lines (empty unless a list
  // came). Failures never show the error overlay.
  void SgetLineListRequest(const LineListQuery& query, FailCallback fail, bool isLoading,
                           Receive<QList<LineModel>> success,
                           Receive<QList<LineModel>> done = {}) const;
  // As SgetLineListRequest, with the batch audit lines before the success callback.
  void BatchgetLineListRequest(const LineListQuery& query, FailCallback fail, bool isLoading,
                               Receive<QList<LineModel>> success,
                               Receive<QList<LineModel>> done = {}) const;
  // "/v2/get_zip_list". Stores "postal_json", then success with the table.
  void getZipListRequest(Receive<KeyedLists<PostalModel>> success) const;
  // "/v2/get_area_list". Stores the data under "area_json", then success.
  void getCountryListRequest(Notify success) const;

 private:
  const Request& request_;
  LocalStorage& storage_;
};

}  // namespace kiv::ui
