#pragma once
// How GoogleTest prints Qt values in failure messages: text, not bytes. Every
// test source sees this header (the test main's target includes it first).

#include <QString>

#include <iosfwd>

void PrintTo(const QString& text, std::ostream* out);
