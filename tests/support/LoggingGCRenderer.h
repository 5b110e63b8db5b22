#pragma once
// The console renderer over the recording device, noting the calls that
// place deferred records and bind materials, in order: "Do level",
// "Ds state" (decimal), "Blend 0x...", "Material" (the material in materials), "Draw context" and
// "Linked previous" (each draw with the record index it got), "Order".
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"

class LoggingGCRenderer : public GCRenderer_K {
 public:
  void PushDo(unsigned char level) override {
    log.push_back("Do " + std::to_string(level));
    GCRenderer_K::PushDo(level);
  }
  void PushDs(unsigned short state) override {
    log.push_back("Ds " + std::to_string(state));
    GCRenderer_K::PushDs(state);
  }
  void SetRenderBlendOp(unsigned long flags) override {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Blend 0x%lx", flags);
    log.push_back(buf);
    GCRenderer_K::SetRenderBlendOp(flags);
  }
  void SetMaterial(Material_K* m, long channel) override {
    log.push_back("Material");
    materials.push_back(m);
    GCRenderer_K::SetMaterial(m, channel);
  }
  long PushADraw(StreamList_K* s, BaseDisplayList_K* l, long context) override {
    const long i = GCRenderer_K::PushADraw(s, l, context);
    if (linking_) return i;
    log.push_back("Draw " + std::to_string(context));
    lists.push_back(l);
    return i;
  }
  long PushLinkedDraw(long prev, StreamList_K* s, BaseDisplayList_K* l) override {
    linking_ = true;
    const long i = GCRenderer_K::PushLinkedDraw(prev, s, l);
    linking_ = false;
    log.push_back("Linked " + std::to_string(prev));
    lists.push_back(l);
    return i;
  }
  // The entries that start with one of the prefixes.
  std::vector<std::string> Only(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& e : log)
      for (const char* p : prefixes)
        if (e.rfind(p, 0) == 0) {
          out.push_back(e);
          break;
        }
    return out;
  }
  void Clear() {
    log.clear();
    lists.clear();
    materials.clear();
  }

  std::vector<std::string> log;
  std::vector<BaseDisplayList_K*> lists;
  std::vector<Material_K*> materials;

 private:
  bool linking_ = false;
};
