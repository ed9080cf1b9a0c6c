// Screens that stand in for the real ones under the single-player mode: the
// screen on show is whatever the case says, element lines become elements
// of their node by the name in their "ID =" field, and what the mode asks
// of the screens is counted.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/text_utils.h"
#include "session/screen_host.h"
#include "support/quiet_screen_host.h"

class TSinglePlayerStandInScreens final : public TQuietScreenHost {
 public:
  void RequestScreen(const std::string& name) override { requested = name; }
  void Update() override { ++mouseUpdates; }
  void HandleKeys() override { ++keyUpdates; }
  std::string GetScreenName() const override { return screen; }
  bool HasElement(const std::string& name) const override { return elements.count(name) != 0; }
  bool IsElementOn(const std::string& name) const override {
    const auto found = elements.find(name);
    return found != elements.end() && found->second;
  }
  std::size_t AddElementLines(const std::string& nodeName, const std::vector<std::string>& lines) override {
    added.push_back(lines);
    elements[nodeName] = false;
    for (const std::string& line : lines) {
      const std::size_t id = line.find("ID = ");
      if (id == std::string::npos) continue;
      const std::string name = TrimText(line.substr(id + 5));
      elements[name] = false;
      nodes[nodeName].push_back(name);
    }
    return lines.size();
  }
  void RemoveElement(const std::string& name) override {
    elements.erase(name);
    for (const std::string& child : nodes[name]) elements.erase(child);
    nodes.erase(name);
  }
  bool IsMouseOverElement(const std::string& name) const override { return name == underMouse; }
  bool IsGameScreenGivingOrders() const override { return givingOrders; }
  void TurnGameScreenToOrders() override { ++turnedToOrders; }

  std::string screen = "Game Screen";
  std::map<std::string, bool> elements;
  std::map<std::string, std::vector<std::string>> nodes;
  std::vector<std::vector<std::string>> added;
  std::string requested;
  std::string underMouse;
  bool givingOrders = false;
  int keyUpdates = 0;
  int mouseUpdates = 0;
  int turnedToOrders = 0;
};
