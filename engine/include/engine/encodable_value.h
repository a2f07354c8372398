#pragma once
// The value type carried by the standard message codec: null, bool, 32- and 64-bit integers,
// doubles, UTF-8 strings, typed lists (bytes, int32, int64, double), lists and maps.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList, EncodableMap>;

class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  EncodableValue() = default;
  // A string literal is a string, never a bool.
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  // Either integer width, widened; 0 for anything else.
  int64_t LongValue() const {
    if (auto v = std::get_if<int32_t>(this)) return *v;
    if (auto v = std::get_if<int64_t>(this)) return *v;
    return 0;
  }

  template <typename T>
  const T* Get() const {
    return std::get_if<T>(this);
  }
  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(*this);
  }

  // Looks up a string key in a map value; null when absent or when this is not a map.
  const EncodableValue* Find(const std::string& key) const;

  // Ordered first by kind, then by value (lists and maps element by element), so values can key
  // a map. Written out by hand: the variant's own operators would recurse into themselves.
  friend std::weak_ordering operator<=>(const EncodableValue& a, const EncodableValue& b) { return a.Compare(b); }
  friend bool operator==(const EncodableValue& a, const EncodableValue& b) { return a.Compare(b) == 0; }

 private:
  std::weak_ordering Compare(const EncodableValue& other) const;
};

inline std::weak_ordering EncodableValue::Compare(const EncodableValue& other) const {
  if (index() != other.index()) return index() <=> other.index();
  return std::visit(
      [&](const auto& mine) -> std::weak_ordering {
        using T = std::decay_t<decltype(mine)>;
        const T& theirs = *std::get_if<T>(&other);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return std::weak_ordering::equivalent;
        } else if constexpr (std::is_same_v<T, double>) {
          // NaN sorts after every number and equal to itself.
          if (mine < theirs) return std::weak_ordering::less;
          if (theirs < mine) return std::weak_ordering::greater;
          if (mine == theirs) return std::weak_ordering::equivalent;
          return (mine != mine) <=> (theirs != theirs);
        } else if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, EncodableMap> ||
                             std::is_same_v<T, std::vector<double>>) {
          auto x = mine.begin(), y = theirs.begin();
          for (; x != mine.end() && y != theirs.end(); ++x, ++y) {
            std::weak_ordering c = std::weak_ordering::equivalent;
            if constexpr (std::is_same_v<T, EncodableMap>) {
              c = x->first.Compare(y->first);
              if (c == 0) c = x->second.Compare(y->second);
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
              c = EncodableValue(*x).Compare(EncodableValue(*y));
            } else {
              c = x->Compare(*y);
            }
            if (c != 0) return c;
          }
          return mine.size() <=> theirs.size();
        } else {
          return mine <=> theirs;
        }
      },
      static_cast<const EncodableVariant&>(*this));
}

inline const EncodableValue* EncodableValue::Find(const std::string& key) const {
  const auto* map = std::get_if<EncodableMap>(this);
  if (!map) return nullptr;
  auto it = map->find(EncodableValue(key));
  return it == map->end() ? nullptr : &it->second;
}

}  // namespace engine
