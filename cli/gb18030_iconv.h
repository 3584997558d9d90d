// GB18030 to UTF-8 by glibc's iconv, for the plant-list core. The converter is opened when
// a list first needs it: opening it loads a module of the C library, which a UTF-8 list need
// not wait for.
#pragma once

#include <string>
#include <string_view>

#include "plant/plant_list.h"

namespace korvel::cli {

class IconvGb18030 final : public plant::Gb18030Converter {
  public:
    IconvGb18030();
    ~IconvGb18030() override;
    IconvGb18030(const IconvGb18030&) = delete;
    IconvGb18030& operator=(const IconvGb18030&) = delete;

    // False when the C library has no GB18030 converter (asked once, then remembered).
    bool available();

    Converted Convert(std::string_view bytes, bool last, std::string& utf8) override;

  private:
    void* descriptor_ = nullptr;
    bool opened_ = false;
};

}  // namespace korvel::cli
