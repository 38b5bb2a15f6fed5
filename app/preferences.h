// Facts about the preferences that the window shows.
#pragma once

namespace app {

// The typical bit rate (kbit/s) of LAME's variable quality level V0..V9, as
// LAME documents it for music; 0 outside the scale.
int typicalVbrKbps(int quality);

}  // namespace app
