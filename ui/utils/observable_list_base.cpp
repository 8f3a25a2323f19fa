/*
 * Counts list changes; assigning revision_ emits revisionChanged and notifies dependent bindings.
 */
#include "utils/observable_list_base.h"

namespace kiv::ui {

ObservableListBase::ObservableListBase(QObject* parent) : QObject(parent) {}

void ObservableListBase::bumpRevision() { revision_ = revision_ + 1; }

}  // namespace kiv::ui
