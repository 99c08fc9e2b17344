// portable: what the host program knows of the plug-in's state block, from
// the block's published layout: enough to switch the view of a saved block.
#pragma once

#include <cstdint>
#include <vector>

namespace testhost {

// Offset of the settings record in a version 9 block, or -1 when the block
// is not a well-formed version 9 block (too short, a string running past
// the end, another version).
long long SettingsRecordOffset(const std::vector<std::uint8_t>& Block);

// Sets the view mode (0 oscilloscope, 1 spectrum, 2 meter, 3 vectorscope),
// the meter mode (0 Peak .. 5 BS.1770) and turns Auto view off, so the view
// stays whatever shape the window has. False when the block has no record.
bool SetBlockView(std::vector<std::uint8_t>& Block, int View, int MeterMode);

// Sets the spectrogram's frequency curve (the "Frequency curve" knob, 0
// linear .. 256 logarithmic above 65 Hz). False when the block has no record.
bool SetBlockFrequencyCurve(std::vector<std::uint8_t>& Block, int Curve);

} // namespace testhost
