#pragma once
#include "engine/geometry/UserDefine_K.h"
#include "engine/scene/Node_K.h"

namespace object_keywords_g {

template <typename Fn>
void ForEachLine(UserDefine_K* text, const char* nodeName, Fn fn) {
  if (!text) return;
  Words words;
  unsigned long length = 0;
  for (const char* l = text->GetFirstCommand(length); l; l = text->GetNextCommand(length)) {
    SplitLine(l, length, nodeName, words);
    fn(words);
  }
}

template <typename Fn>
void ForEachObjectLine(const Node_K& node, Fn fn) {
  ForEachLine(ObjectText(node), node.GetDebugName(), fn);
}

template <typename Fn>
void ForEachObjectThenNodeLine(const Node_K& node, Fn fn) {
  UserDefine_K* own = ObjectText(node);
  ForEachLine(own, node.GetDebugName(), fn);
  if (UserDefine_K* text = node.GetUserDefine(); text && text != own) ForEachLine(text, node.GetDebugName(), fn);
}

}  // namespace object_keywords_g
