#pragma once

#include <QObject>
#include <QProperty>

namespace kiv::ui {

// The signals and the revision of an ObservableList, kept out of the template
// because moc cannot handle a templated QObject.
//
// A change is announced as row ranges (first and last row, both included):
// insertions and removals before and after the rows move, as a Qt model needs
// them; changed rows once they hold their new values. The revision moves once
// per change, after its ranges, so a binding that only asks whether anything
// changed is told exactly once.
class ObservableListBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(quint64 revision READ revision NOTIFY revisionChanged BINDABLE bindableRevision)
 public:
  quint64 revision() const { return revision_; }
  QBindable<quint64> bindableRevision() { return &revision_; }

 signals:
  void rowsAboutToBeInserted(int first, int last);
  void rowsInserted(int first, int last);
  void rowsAboutToBeRemoved(int first, int last);
  void rowsRemoved(int first, int last);
  void rowsChanged(int first, int last);
  // A whole new list was published (even one equal to the old): the order a
  // screen sorted the old one in no longer holds, so its sort marks go.
  void published();
  void revisionChanged();

 protected:
  explicit ObservableListBase(QObject* parent = nullptr);

  // Reading the revision inside a binding makes the binding depend on the
  // list, so every read of the rows calls this.
  void registerRead() const { (void)revision_.value(); }
  void bumpRevision();

 private:
  Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(ObservableListBase, quint64, revision_, 0,
                                       &ObservableListBase::revisionChanged)
};

}  // namespace kiv::ui
