// The VGA as the program drives it: the port numbers, the register indexes
// behind the index/data pairs and the bits the program sets or tests. Every
// program module that programs the adapter directly takes its names from
// here.
#pragma once

#include <cstdint>

namespace zirconia {

// Ports.
constexpr uint16_t kAttributePort = 0x3C0;  // index and data writes, by flip-flop
constexpr uint16_t kAttributeReadPort = 0x3C1;
constexpr uint16_t kSequencerIndexPort = 0x3C4;
constexpr uint16_t kSequencerDataPort = 0x3C5;
constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kGcIndexPort = 0x3CE;
constexpr uint16_t kGcDataPort = 0x3CF;
constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint16_t kInputStatusPort = 0x3DA;  // reading it also resets the attribute flip-flop

// Input status 1.
constexpr uint8_t kVerticalRetraceBit = 0x08;

// Sequencer registers.
constexpr uint8_t kResetIndex = 0x00;
constexpr uint8_t kClockingModeIndex = 0x01;
constexpr uint8_t kEightDotCells = 0x01;  // clocking mode: 8-dot character cells
constexpr uint8_t kCharacterMapSelect = 0x03;

// CRT controller registers.
constexpr uint8_t kCrtcOverflowIndex = 0x07;
constexpr uint8_t kOverflowLineCompare8 = 0x10;  // bit 8 of the line compare
constexpr uint8_t kPresetRowScanIndex = 0x08;
constexpr uint8_t kPresetRowScanMask = 0x1F;  // bits 5-7 are kept
constexpr uint8_t kCrtcMaxScanLineIndex = 0x09;
constexpr uint8_t kMaxScanLineCompare9 = 0x40;  // bit 9 of the line compare
constexpr uint8_t kCrtcStartHighIndex = 0x0C;
constexpr uint8_t kCrtcStartLowIndex = 0x0D;
constexpr uint8_t kCrtcOffsetIndex = 0x13;
constexpr uint8_t kCrtcLineCompareIndex = 0x18;

// Attribute controller registers.
constexpr uint8_t kAttributeVideoOn = 0x20;  // kept set in every index write
constexpr uint8_t kAttributeModeControl = 0x10;
constexpr uint8_t kAttributePanning = 0x13;
constexpr uint8_t kPanTopOnly = 0x20;  // mode control: no panning below the split

// Graphics controller registers.
constexpr uint8_t kGcFunctionSelect = 0x03;  // data rotate and function
constexpr uint8_t kGcReadMapSelect = 0x04;
constexpr uint8_t kGcMode = 0x05;
constexpr uint8_t kGcBitMask = 0x08;
constexpr uint8_t kWriteMode2 = 0x02;
constexpr uint8_t kReplaceNoRotate = 0x00;

}  // namespace zirconia
