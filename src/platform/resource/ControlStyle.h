// Style bits of the standard controls, in the low 16 bits that windows leave to controls, and their
// names in resource texts. Bits mean different things for different control classes.
#pragma once

#include <cstdint>
#include <string_view>

namespace Platform::ControlStyle {

// Buttons: the kind in the low four bits.
constexpr uint32_t ButtonKindMask = 0x000F;
constexpr uint32_t PushButton = 0x0000;
constexpr uint32_t DefaultButton = 0x0001;
constexpr uint32_t CheckBox = 0x0002;
constexpr uint32_t RadioButton = 0x0003;
constexpr uint32_t GroupBox = 0x0004;
constexpr uint32_t OwnerDraw = 0x0008; // buttons and statics: the owner (or a subclass) paints

// Statics.
constexpr uint32_t AlignCenter = 0x0010;
constexpr uint32_t AlignRight = 0x0020;
constexpr uint32_t Image = 0x0040;
constexpr uint32_t Sunken = 0x0080;
constexpr uint32_t Notify = 0x0100; // statics report clicks

// Edits.
constexpr uint32_t MultiLine = 0x0001;
constexpr uint32_t ReadOnly = 0x0002;
constexpr uint32_t AutoHScroll = 0x0004;
constexpr uint32_t Number = 0x0008;
constexpr uint32_t Password = 0x0010;
constexpr uint32_t WantReturn = 0x0020;
constexpr uint32_t WordWrap = 0x0040;

// List views.
constexpr uint32_t CheckBoxes = 0x0001;
constexpr uint32_t NoHeader = 0x0002;
constexpr uint32_t SingleSelection = 0x0004;

// List and combo boxes.
constexpr uint32_t Sorted = 0x0001;

// Trackbars.
constexpr uint32_t Vertical = 0x0001;

// The bit of a style name ("tabstop", "default", "multiline" ...), looked up among the window bits first
// and then among the control bits; false for a name that means nothing.
bool FromName(std::string_view name, uint32_t& bits);

} // namespace Platform::ControlStyle
