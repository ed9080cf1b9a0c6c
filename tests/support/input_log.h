// What the computer sides press and click, read off the key map and the
// mouse as the screens would read them: the keys by name at their key-down,
// and the mouse event codes, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/key_map.h"
#include "app/mouse.h"

class TInputLog : public TKeyListener, public TMouseListener {
 public:
  void OnKeyEvent() override {
    const TKey& key = GetKeyMap()->GetLastKey();
    if (key.IsValid()) keys.push_back(key.GetName());
  }
  void OnMouseEvent() override { mouse.push_back(GetMouse()->GetEventCode()); }

  std::vector<std::string> keys;
  std::vector<int32_t> mouse;
};
