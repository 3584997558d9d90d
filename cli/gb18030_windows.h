// GB18030 to UTF-8 by Windows' own converter (code page 54936), for the plant-list core.
#pragma once

#include <string>
#include <string_view>

#include "plant/plant_list.h"

namespace korvel::batch {

class WindowsGb18030 final : public plant::Gb18030Converter {
  public:
    Converted Convert(std::string_view bytes, bool last, std::string& utf8) override;

  private:
    std::wstring utf16_;  // reused from block to block
};

}  // namespace korvel::batch
