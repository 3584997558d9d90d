// GB18030 to UTF-8 by Windows' own converter (code page 54936), for the plant-list core.
// Where the system has no such code page (wine 8), its GBK (code page 936) reads the one- and
// two-byte characters, which are GB18030's own, and refuses the four-byte ones.
#pragma once

#include <string>
#include <string_view>

#include "plant/plant_list.h"

namespace korvel::cli {

class WindowsGb18030 final : public plant::Gb18030Converter {
  public:
    WindowsGb18030();
    Converted Convert(std::string_view bytes, bool last, std::string& utf8) override;

  private:
    unsigned codePage_;
    std::wstring utf16_;  // reused from block to block
};

}  // namespace korvel::cli
