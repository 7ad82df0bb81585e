#pragma once

#include "lang/TextTable.h"

#include <QString>

#include <string>

namespace vdx {

// Text N for display.
QString DisplayText(const TextTable& texts, int index);

// Text N, then the detail (UTF-8, naming the file and the reason) on a
// paragraph of its own.
QString MessageWithDetail(const TextTable& texts, int index, const std::string& detail);

// Text N with "%1" replaced by the argument.
QString TextWithArgument(const TextTable& texts, int index, const QString& argument);

} // namespace vdx
