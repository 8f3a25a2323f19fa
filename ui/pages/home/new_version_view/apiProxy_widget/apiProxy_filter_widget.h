#pragma once

#include <QWidget>

#include "pages/home/new_version_view/location_filter_parts.h"
#include "pages/home/viewmodel/home_search_view_model.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kiv::ui {

class ApiLinkPart;
class HomeSearchViewModel;
class RootMenusPart;
class RootPageChrome;
class LocationField;

// The extraction-link form at the top of the API-extraction pane: the five
// location fields, the start port, the line count and the engine's port,
// the data type, and the link with its three buttons. It shows the form's
// texts and hands every edit to the API-link part, which composes the link.
// The location drop-downs are the pane's.
class ApiProxyFilterWidget : public QWidget {
  Q_OBJECT
 public:
  // The row labels share one column at least this wide.
  static constexpr int kLabelWidth = 80;

  ApiProxyFilterWidget(const RootPageChrome& chrome, ApiLinkPart& apiLink,
                       HomeSearchViewModel& search, RootMenusPart& menus,
                       QWidget* parent = nullptr);

  LocationField* field(LocationLevel level) const { return fields_.at(level); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildLocationRow();
  QWidget* buildOtherInfoRow();
  QWidget* buildPortRow();
  QWidget* buildDataTypeRow();
  QWidget* buildLinkRow();
  void addRow(int row, QLabel*& label, QWidget* contents);
  QLineEdit* makeNumberField(const QString& name, TextEditingController& text, int width,
                             QWidget* parent);
  QLabel* makeLabel(const QString& name, QWidget* parent);
  void retranslate();

  const RootPageChrome& chrome_;
  ApiLinkPart& apiLink_;
  HomeSearchViewModel& search_;
  QGridLayout* grid_ = nullptr;
  LocationFields fields_;
  QLabel* locationsLabel_ = nullptr;
  QLabel* otherInfoLabel_ = nullptr;
  QLabel* portRangeLabel_ = nullptr;
  QLabel* dataTypeLabel_ = nullptr;
  QLabel* websiteLabel_ = nullptr;
  QLabel* extractNumLabel_ = nullptr;
  QLabel* apiPortLabel_ = nullptr;
  QLabel* tipLabel_ = nullptr;
  QToolButton* clearButton_ = nullptr;
  QLineEdit* startPortField_ = nullptr;
  QLineEdit* extractNumField_ = nullptr;
  QLineEdit* apiPortField_ = nullptr;
  QRadioButton* txtRadio_ = nullptr;
  QRadioButton* jsonRadio_ = nullptr;
  QLineEdit* linkField_ = nullptr;
  QPushButton* generateButton_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* openButton_ = nullptr;
};

}  // namespace kiv::ui
