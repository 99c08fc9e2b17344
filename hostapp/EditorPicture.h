// The settings panel's picture as a host takes it: the panel embedded in the
// host's window (command 0), the window made large enough to show all of it,
// and the panel's pixels copied from its window once it has painted, written
// as a PNG file. And the display scale the plug-in starts with, given to it
// as the user's shared GUI setting for the run of a host program.
#pragma once

#include <windows.h>

#include <string>

#include "TestHost.h"

namespace testhost {

// Writes Plug's settings panel as the host's window shows it into Path;
// false when there is no panel or the file cannot be written.
bool WriteEditorPicture(TTestHost& Host, TPlug* Plug, const std::wstring& Path);

// While it lives, the shared GUI setting "Main PPI" (which the plug-in reads
// when it loads) holds 96 x Scale; the user's own value comes back after.
class TMainPpiSetting {
  public:
    explicit TMainPpiSetting(int Scale);
    ~TMainPpiSetting();
    TMainPpiSetting(const TMainPpiSetting&) = delete;
    TMainPpiSetting& operator=(const TMainPpiSetting&) = delete;

  private:
    HKEY FKey = nullptr;
    bool FHad = false;
    std::wstring FOld;
};

} // namespace testhost
