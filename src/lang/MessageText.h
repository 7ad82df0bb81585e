#pragma once

#include "lang/TextIds.h"
#include "lang/TextTable.h"

#include <QString>

#include <string>

namespace vdx {

// Text N for display.
QString DisplayText(const TextTable& texts, TextId index);

// Text N, then the detail (UTF-8, naming the file and the reason) on a
// paragraph of its own.
QString MessageWithDetail(const TextTable& texts, TextId index, const std::string& detail);

// Text N with "%1" replaced by the argument.
QString TextWithArgument(const TextTable& texts, TextId index, const QString& argument);

}  // namespace vdx
