#include "pages/home/viewmodel/home_setting_view_model.h"

#include <QStringList>

#include "common/config.h"
#include "lang/tr.h"
#include "lang/translation_mgr.h"
#include "utils/debug_console.h"
#include "utils/decimal_text.h"
#include "utils/local_storage.h"
#include "utils/overlay.h"

namespace kiv::ui {
namespace {

constexpr char kDefaultBeginPort[] = "50000";
constexpr char kDefaultPortNum[] = "10";
constexpr qint64 kLowestBeginPort = 1025;
constexpr qint64 kMostPorts = 500;
constexpr qint64 kHighestPort = 65535;

QList<SettingLanguageModel> languageChoices() {
  return {{.name = QStringLiteral("English"), .languageCode = QStringLiteral("en")},
          {.name = QStringLiteral("中文繁體"),
           .languageCode = QStringLiteral("zh"),
           .countryCode = QStringLiteral("tw")}};
}

// The settings pane lets only digits in, so anything else is a damaged store.
qint64 numberOf(const QString& text) { return readDecimalInteger(text).value_or(0); }

}  // namespace

HomeSettingViewModel::HomeSettingViewModel(QObject* parent)
    : QObject(parent), languageList(languageChoices()) {}

void HomeSettingViewModel::initializeSettings() {
  const std::optional<QString> beginPort =
      hasSetting(setting::kBeginPort) ? std::optional(getBeginPort()) : std::nullopt;
  debugPrint(QStringLiteral("Initialized begin port: ") + beginPort.value_or(QStringLiteral("null")));
  if (beginPort) {
    beginPortController.setText(*beginPort);
  } else {
    beginPortController.setText(QString::fromLatin1(kDefaultBeginPort));
    saveBeginPort(QString::fromLatin1(kDefaultBeginPort));
  }

  if (hasSetting(setting::kPortNum)) {
    portNumController.setText(getPortNum());
  } else {
    portNumController.setText(QString::fromLatin1(kDefaultPortNum));
    savePortNum(QString::fromLatin1(kDefaultPortNum));
  }

  limitCountryController.setText(readSetting(setting::kLimitCountry).value_or(QString()));

  if (const auto stored = getLanguageModel()) {
    QList<SettingLanguageModel> languages = languageList.value();
    for (SettingLanguageModel& language : languages) {
      language.isSelected = language.languageCode == stored->languageCode;
    }
    languageList = languages;
  }
}

std::optional<QList<PortForwardModel>> HomeSettingViewModel::portUpdateUsed(bool atStartup) {
  QString begin;
  QString count;
  if (atStartup) {
    begin = hasSetting(setting::kBeginPort) ? getBeginPort() : QString::fromLatin1(kDefaultBeginPort);
    count = hasSetting(setting::kPortNum) ? getPortNum() : QString::fromLatin1(kDefaultPortNum);
  } else {
    if (beginPortController.text().isEmpty()) {
      beginPortController.setText(QString::fromLatin1(kDefaultBeginPort));
    }
    if (portNumController.text().isEmpty()) {
      portNumController.setText(QString::fromLatin1(kDefaultPortNum));
    }
    begin = beginPortController.text();
    count = portNumController.text();
  }

  if (begin.isEmpty()) {
    Overlay::showInfo(trKey("Please enter begin port"));
    return std::nullopt;
  }
  if (count.isEmpty()) {
    Overlay::showInfo(trKey("Please enter port num"));
    return std::nullopt;
  }
  if (numberOf(begin) < kLowestBeginPort) {
    Overlay::showInfo(trKey("Start port not less than 1025!"));
    return std::nullopt;
  }
  if (numberOf(count) > kMostPorts) {
    Overlay::showInfo(trKey("The port range cannot exceed 500!"));
    return std::nullopt;
  }
  // The range is what the fields say; at start they hold the stored range.
  const qint64 last =
      numberOf(beginPortController.text()) + numberOf(portNumController.text()) - 1;
  if (last > kHighestPort) {
    Overlay::showInfo(
        trKey("The port you entered is occupied, please change another port to input!"));
    return std::nullopt;
  }

  saveBeginPort(beginPortController.text());
  savePortNum(portNumController.text());
  debugPrint(QStringLiteral("Saved begin port: ") + getBeginPort());
  debugPrint(QStringLiteral("Saved port count: ") + getPortNum());
  Overlay::showSuccess(trKey("Port Set succeeded"));
  return updateBeginPortAndEndPort(static_cast<int>(numberOf(begin)), static_cast<int>(last));
}

void HomeSettingViewModel::limitCountryUsed(const QList<CountryModel>& countries) {
  QStringList pieces;
  for (const QString& piece : limitCountryController.text().split(QLatin1Char(','))) {
    const QString upper = piece.toUpper();
    if (!pieces.contains(upper)) pieces.append(upper);
  }
  const QString normalised = pieces.join(QLatin1Char(','));

  const auto isKnown = [&countries](const QString& piece) {
    return std::any_of(countries.begin(), countries.end(), [&piece](const CountryModel& country) {
      return country.code.compare(piece, Qt::CaseInsensitive) == 0;
    });
  };
  const bool allKnown = std::all_of(pieces.begin(), pieces.end(), isKnown);
  if (!allKnown && !normalised.isEmpty()) {
    Overlay::showInfo(trKey("Save failed, please enter the country code correctly!"));
    return;
  }
  writeSetting(setting::kLimitCountry, normalised);
  limitCountryController.setText(normalised);
  Overlay::showSuccess(QStringLiteral("Limit Country save succeeded"));
}

void HomeSettingViewModel::selectLanguage(const SettingLanguageModel& language) {
  TranslationMgr::updateLocale({language.languageCode, language.countryCode});
  saveLanguageModel(language);
}

}  // namespace kiv::ui
