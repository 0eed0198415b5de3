#pragma once
// Windows virtual key numbers, which the input code compares with.
namespace nubo::vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
              Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114,
              F4 = 115, F5 = 116, F12 = 123, LButton = 1, RButton = 2, MButton = 4;
constexpr int Clear = 12;  // the keypad's 5 without Num Lock
// '0'..'9' are 48..57 and 'A'..'Z' are 65..90, as in ASCII.
// A letter typed with Ctrl arrives as a character of its own: Ctrl+A is 1 .. Ctrl+Z is 26.
constexpr int Ctrl(char letter) { return letter - 'A' + 1; }
}  // namespace nubo::vk
