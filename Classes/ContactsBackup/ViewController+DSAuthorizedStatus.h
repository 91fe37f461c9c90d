#pragma once
// Whether the app may read and write the address book and the calendars, as the backup screens
// ask before they offer a type.
namespace ui {
class ViewController;
}

namespace dsauth {
inline constexpr int kAddressBookDenied = 1;  // bit 0
inline constexpr int kCalendarsDenied = 2;    // bit 1
}  // namespace dsauth

// The bits of what is not authorised. Before system version 6 the phone asked no one, so both
// count as authorised there.
int getAuthorizedStatus(const ui::ViewController& vc);
