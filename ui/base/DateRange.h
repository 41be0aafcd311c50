#pragma once
// The one range of dates the program accepts in pickers and date checks.
namespace tavix {

constexpr int kFirstSupportedYear = 2000;  // from 2000-01-01 00:00:00
constexpr int kLastSupportedYear = 2037;   // to 2037-12-31 23:59:59

}  // namespace tavix
