#include "pages/home/viewmodel/home_setting_view_model.h"

#include <QStringList>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "lang/language_switch.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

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

// A port or count as a number. Digits too many to read count as above
// every limit; anything else comes only from a damaged store and counts
// as 0.
qint64 numberOf(const QString& text) {
  if (const auto value = readDecimalInteger(text)) return *value;
  const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= u'0' && c <= u'9';
  });
  return digits ? kHighestPort + 1 : 0;
}

// The stored range value when it reads as a number; none when absent. One
// that can't be read counts as absent: a range that is no number would keep
// the engine from ever starting. (A number out of bounds is the range
// check's to refuse.)
std::optional<QString> readableRangeValue(const LocalStorage& storage,
                                          const setting::TextKey& key) {
  if (!storage.hasSetting(key)) return std::nullopt;
  const QString stored = storage.readSetting(key).value_or(QString());
  if (readDecimalInteger(stored)) return stored;
  debugPrint(QStringLiteral("[settings] stored %1 \"%2\" is not a number; the default is used")
                 .arg(QLatin1String(key.name), stored));
  return std::nullopt;
}

}  // namespace

HomeSettingViewModel::HomeSettingViewModel(Services& services, QObject* parent)
    : QObject(parent), languageList(languageChoices()), services_(services) {}

void HomeSettingViewModel::initializeSettings() {
  LocalStorage& storage = services_.storage;
  const std::optional<QString> beginPort = readableRangeValue(storage, setting::kBeginPort);
  debugPrint(QStringLiteral("Initialized begin port: ") +
             beginPort.value_or(QStringLiteral("null")));
  if (beginPort) {
    beginPortController.setText(*beginPort);
  } else {
    beginPortController.setText(QString::fromLatin1(kDefaultBeginPort));
    storage.saveBeginPort(QString::fromLatin1(kDefaultBeginPort));
  }

  if (const auto portNum = readableRangeValue(storage, setting::kPortNum)) {
    portNumController.setText(*portNum);
  } else {
    portNumController.setText(QString::fromLatin1(kDefaultPortNum));
    storage.savePortNum(QString::fromLatin1(kDefaultPortNum));
  }

  limitCountryController.setText(storage.readSetting(setting::kLimitCountry).value_or(QString()));
  freezeTimeController.setText(storage.readSetting(setting::kFreezeTime).value_or(QString()));

  if (const auto stored = storage.getLanguageModel()) {
    QList<SettingLanguageModel> languages = languageList.value();
    for (SettingLanguageModel& language : languages) {
      language.isSelected = language.languageCode == stored->languageCode;
    }
    languageList = languages;
  }
}

std::optional<QList<PortForwardModel>> HomeSettingViewModel::portUpdateUsed(bool atStartup,
                                                                            PortBindings& ports) {
  LocalStorage& storage = services_.storage;
  QString begin;
  QString count;
  if (atStartup) {
    begin = storage.hasSetting(setting::kBeginPort) ? storage.getBeginPort()
                                                    : QString::fromLatin1(kDefaultBeginPort);
    count = storage.hasSetting(setting::kPortNum) ? storage.getPortNum()
                                                  : QString::fromLatin1(kDefaultPortNum);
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

  if (!checkPortRange(begin, count)) return std::nullopt;

  storage.saveBeginPort(beginPortController.text());
  storage.savePortNum(portNumController.text());
  debugPrint(QStringLiteral("Saved begin port: ") + storage.getBeginPort());
  debugPrint(QStringLiteral("Saved port count: ") + storage.getPortNum());
  tellSaved(trKey("Port Set succeeded"));
  ports.coverRange(static_cast<int>(numberOf(begin)),
                   static_cast<int>(numberOf(begin) + numberOf(count) - 1));
  return ports.portForwardList().value();
}

bool HomeSettingViewModel::checkPortRange(const QString& begin, const QString& count) {
  Effects& effects = services_.effects;
  if (begin.isEmpty()) {
    effects.showInfo(trKey("Please enter begin port"));
    return false;
  }
  // A stored count of 0 would stop the engine from starting at every launch.
  if (count.isEmpty() || numberOf(count) < 1) {
    effects.showInfo(trKey("Please enter port num"));
    return false;
  }
  if (numberOf(begin) < kLowestBeginPort) {
    effects.showInfo(trKey("Start port not less than 1025!"));
    return false;
  }
  if (numberOf(count) > kMostPorts) {
    effects.showInfo(trKey("The port range cannot exceed 500!"));
    return false;
  }
  if (numberOf(begin) + numberOf(count) - 1 > kHighestPort) {
    effects.showText(
        trKey("The port you entered is occupied, please change another port to input!"));
    return false;
  }
  return true;
}

void HomeSettingViewModel::limitCountryUsed(const QList<CountryModel>& countries) {
  Effects& effects = services_.effects;
  // The field's hint offers "All" for no limit; stored as such it would
  // narrow every country list to nothing.
  if (limitCountryController.text().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
    limitCountryController.clear();
  }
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
    effects.showText(trKey("Save failed, please enter the country code correctly!"));
    return;
  }
  services_.storage.writeSetting(setting::kLimitCountry, normalised);
  limitCountryController.setText(normalised);
  tellSaved(QStringLiteral("Limit Country save succeeded"));
}

void HomeSettingViewModel::selectLanguage(const SettingLanguageModel& language) {
  services_.language.switchTo({language.languageCode, language.countryCode});
  services_.storage.saveLanguageModel(language);
}

}  // namespace kiv::ui
