// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vdx {

// A failure the user can cause or meet (a missing file, a full disk).
// The message is UTF-8 and names the file and the reason.
struct Error {
    // Most failures are only shown; the kind is for the few callers that
    // act on what failed.
    enum class Kind {
        Other,
        // The input could not be read at all: missing, unreadable, empty,
        // or its reading failed part way.
        Unreadable,
        // Something the input names does not exist (a window, a control).
        NotFound,
        // The file is there and ours but damaged (not a database, or one
        // whose pages do not fit together).
        Damaged,
    };

    std::string message;
    Kind kind = Kind::Other;
};

using MaybeError = std::optional<Error>;

// Either a value or an Error.
template<class T>
class Expected {
public:
    Expected(T value) : m_state(std::move(value)) {}
    Expected(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// "Cannot <action> "<path>": <reason>" with the reason from errno.
Error FileError(const std::string& action, const std::string& path, int errnoValue);

}  // namespace vdx
