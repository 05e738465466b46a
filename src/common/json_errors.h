#pragma once
// JSON texts from files, pages and services are read through the JSON
// library, whose errors speak of its own internals ("[json.exception.
// out_of_range.406] number overflow ..."). JsonErrorText says what is wrong
// with the text in the program's words. Include this header only where the
// library is used already: it brings the library's whole header.

#include <nlohmann/json.hpp>
#include <string>

namespace zova {

// What is wrong with the text that made the library raise E: a syntax error
// (with the character at which reading stopped), a number too large, a
// value of another type than the reader needs, or another fault.
std::string JsonErrorText(const nlohmann::json::exception& E);

}  // namespace zova
