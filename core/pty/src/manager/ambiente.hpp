// The environment a session's child starts with.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zn::pty {

using Pares = std::vector<std::pair<std::string, std::string>>;

// From `aplicacao` ("NAME=value" entries): without CLAUDE_CODE_* and
// CLAUDECODE, PATH set to `path`, then the request's `pedido` and the
// command's `extra` pairs in order, a UTF-8 locale (LC_ALL, LC_CTYPE or LANG;
// `base_local` is asked for the user's locale only when one is needed), and
// TERM and COLORTERM. Returns "NAME=value" entries.
std::vector<std::string> montar_ambiente(const std::vector<std::string>& aplicacao, const Pares& pedido,
                                         const std::string& path, const Pares& extra,
                                         const std::function<std::string()>& base_local);

// The user's locale without encoding: "defaults read -g AppleLocale" trimmed
// and cut before any "@", or "en_US" when that fails or gives nothing.
std::string locale_do_usuario();

}  // namespace zn::pty
