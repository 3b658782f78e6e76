/*
 * Builds rules for JSON entries and checks an object against a table of them, mending the value in
 * place. checkJson starts a Checker on the top object; record, entry and fits then call one
 * another down through nested records, with list doing the same for arrays. A value that breaks
 * its rule comes back as false, and the rule's bad setting decides whether it is dropped, replaced
 * or passed upwards as a failure of the whole container. Changes are gathered in one JsonMends
 * shared by all levels.
 */
#include "jsonSchema.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

using nlohmann::json;

JsonRule JsonRule::whole(std::string key, double lo, double hi) {
  JsonRule r;
  r.key = std::move(key);
  r.kind = Kind::Whole;
  r.lo = lo;
  r.hi = hi;
  return r;
}

JsonRule JsonRule::number(std::string key, double lo, double hi) {
  JsonRule r = whole(std::move(key), lo, hi);
  r.kind = Kind::Number;
  return r;
}

JsonRule JsonRule::boolean(std::string key) {
  JsonRule r;
  r.key = std::move(key);
  r.kind = Kind::Boolean;
  return r;
}

JsonRule JsonRule::text(std::string key, std::vector<std::string> oneOf) {
  JsonRule r;
  r.key = std::move(key);
  r.kind = Kind::String;
  r.oneOf = std::move(oneOf);
  return r;
}

JsonRule JsonRule::record(std::string key, std::vector<JsonRule> fields) {
  JsonRule r;
  r.key = std::move(key);
  r.kind = Kind::Record;
  r.fields = std::move(fields);
  return r;
}

JsonRule JsonRule::list(std::string key, JsonRule item) {
  JsonRule r;
  r.key = std::move(key);
  r.kind = Kind::List;
  // The item's rule is the only element of fields, where Checker::list takes it with front(). Its
  // key is not used: messages name items by index.
  r.fields = {std::move(item)};
  return r;
}

// Like the other modifiers this returns a changed copy, so calls chain. clamped, spoils, orDefault
// and orGivenDefault set the same field, so the last one wins. Without atBottomToo only values
// above hi are pulled in; one below lo counts as wrong.
JsonRule JsonRule::clamped(bool atBottomToo) const {
  JsonRule r = *this;
  r.bad = Bad::Clamp;
  r.clampLow = atBottomToo;
  return r;
}

JsonRule JsonRule::spoils() const {
  JsonRule r = *this;
  r.bad = Bad::Spoil;
  return r;
}

JsonRule JsonRule::orDefault(json value) const {
  JsonRule r = *this;
  r.bad = Bad::Default;
  r.fallback = std::move(value);
  return r;
}

// The default is looked up by key in the defaults given to checkJson, and only for entries of the
// top object; where there is none, the entry is not checked at all.
JsonRule JsonRule::orGivenDefault() const {
  JsonRule r = *this;
  r.bad = Bad::Default;
  r.givenDefault = true;
  return r;
}

// Concerns a missing entry only; a wrong one still follows bad. The fallback is shared with
// orDefault, so the later of the two calls sets it for both.
JsonRule JsonRule::orFill(json value) const {
  JsonRule r = *this;
  r.fill = true;
  r.fallback = std::move(value);
  return r;
}

// A missing entry then fails its record whatever bad says, and even when fill is set.
JsonRule JsonRule::needed() const {
  JsonRule r = *this;
  r.required = true;
  return r;
}

JsonRule JsonRule::exactlyItems(size_t n) const {
  JsonRule r = *this;
  r.exactly = n;
  return r;
}

JsonRule JsonRule::latestItems(size_t n) const {
  JsonRule r = *this;
  r.latest = n;
  return r;
}

namespace {

// A value as it goes into a log line: a long one is cut.
std::string brief(const json& v) {
  // The replace handler keeps dump from throwing on a string that is not valid UTF-8.
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  if (s.size() > 60) {
    s.resize(57);
    s.append(3, '.');
  }
  return s;
}

std::string numberText(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

class Checker {
 public:
  Checker(const json& defaults, JsonMends& out) : defaults_(defaults), out_(out) {}

  // The entries of a record against their rules; false when one of them spoils it.
  bool record(json& rec, const JsonTable& fields, const std::string& at, bool top) {
    for (const JsonRule& r : fields) {
      if (r.key == "*") {
        // The keys are copied first because entry may erase from rec, which would invalidate an
        // iterator over it.
        std::vector<std::string> keys;
        for (auto it = rec.begin(); it != rec.end(); ++it) keys.push_back(it.key());
        for (const auto& k : keys)
          if (!entry(rec, k, r, at + k, top)) return false;
      } else if (!entry(rec, r.key, r, at + r.key, top)) {
        return false;
      }
    }
    return true;
  }

 private:
  void say(const std::string& line) {
    out_.lines.push_back(line);
    out_.changed = true;
  }

  // One entry of a record: checked, and mended as its rule says. False: it spoils the record.
  bool entry(json& rec, const std::string& key, const JsonRule& r, const std::string& at, bool top) {
    const json* given = nullptr;
    if (r.givenDefault) {
      if (!top || !defaults_.is_object() || !defaults_.contains(key)) return true;
      given = &defaults_[key];
    }
    auto it = rec.find(key);
    if (it == rec.end()) {
      if (r.required) return false;
      if (r.fill) {
        rec[key] = r.fallback;
        say(at + " is missing, set to " + brief(r.fallback));
      }
      return true;
    }
    // Copied before the check, since fits may mend parts of the value and still refuse it; the
    // message should show what was given.
    json before = *it;
    if (fits(*it, r, at)) return true;
    switch (r.bad) {
      case JsonRule::Bad::Spoil:
        return false;
      case JsonRule::Bad::Default: {
        json fallback = given ? *given : r.fallback;
        say(at + " has a wrong value (" + brief(before) + "), put back to its default");
        rec[key] = std::move(fallback);
        return true;
      }
      case JsonRule::Bad::Drop:
      // A clamping rule gets here only when clamping could not help: not a number, not finite, or
      // below lo without clampLow.
      case JsonRule::Bad::Clamp:
        say(at + " has a wrong value (" + brief(before) + "), dropped");
        rec.erase(key);
        return true;
    }
    return true;
  }

  // Whether a value keeps to its rule, once what can be mended inside it is mended.
  bool fits(json& v, const JsonRule& r, const std::string& at) {
    switch (r.kind) {
      case JsonRule::Kind::Whole:
      case JsonRule::Kind::Number:
        return number(v, r, at);
      case JsonRule::Kind::Boolean:
        return v.is_boolean();
      case JsonRule::Kind::String:
        return v.is_string() &&
               (r.oneOf.empty() || std::find(r.oneOf.begin(), r.oneOf.end(), v.get<std::string>()) != r.oneOf.end());
      case JsonRule::Kind::Record:
        // Passing false for top keeps given defaults out of nested records, where the same key
        // could mean something else.
        return v.is_object() && record(v, r.fields, at + "/", false);
      case JsonRule::Kind::List:
        return list(v, r, at);
    }
    return false;
  }

  bool number(json& v, const JsonRule& r, const std::string& at) {
    if (!v.is_number()) return false;
    const bool whole = r.kind == JsonRule::Kind::Whole;
    const bool clamp = r.bad == JsonRule::Bad::Clamp;
    const std::string was = brief(v);
    if (v.is_number_unsigned() || v.is_number_integer()) {
      // Integers are compared as integers: a double would round the largest ones.
      long double n = v.is_number_unsigned() ? static_cast<long double>(v.get<unsigned long long>())
                                             : static_cast<long double>(v.get<long long>());
      if (n >= r.lo && n <= r.hi) return true;
      if (!clamp || (n < r.lo && !r.clampLow)) return false;
      double to = n < r.lo ? r.lo : r.hi;
      store(v, to, whole);
      say(at + " is out of range (" + was + "), clamped to " + numberText(to));
      return true;
    }
    double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    // With a Whole rule of 0 to 10 that clamps, 3.7 becomes 3 and 12.5 becomes 12, then 10;
    // without clamping both are refused. Truncation comes before the lower test, so -0.5 counts as
    // 0 there.
    double to = whole ? std::trunc(d) : d;
    if (to < r.lo && !(clamp && r.clampLow)) return false;
    to = std::clamp(to, r.lo, r.hi);
    if (to != d && !clamp) return false;
    if (to != d) say(at + " is out of range (" + was + "), clamped to " + numberText(to));
    else if (whole) out_.changed = true;  // 3.0 is read back as 3, so later arithmetic stays whole
    if (whole || to != d) store(v, to, whole);
    return true;
  }

  // A whole value is kept as an integer, as the game writes it.
  static void store(json& v, double to, bool whole) {
    // A Number that lands on a whole value is also stored as an integer, if small enough. The cast
    // needs a value within long long, so the bounds of a Whole rule must fit in it.
    if (whole || (std::trunc(to) == to && std::fabs(to) < 9e15)) v = static_cast<long long>(to);
    else v = to;
  }

  bool list(json& v, const JsonRule& r, const std::string& at) {
    if (!v.is_array()) return false;
    // Zero means no fixed length. The length is tested before any item is dropped.
    if (r.exactly && v.size() != r.exactly) return false;
    auto& items = v.get_ref<json::array_t&>();
    if (r.latest && items.size() > r.latest) {
      // The newest items are taken to be at the end: with latest 3, a list of 5 loses its first 2.
      // This sets changed but adds no line, and later messages count from the shortened list.
      items.erase(items.begin(), items.end() - static_cast<std::ptrdiff_t>(r.latest));
      out_.changed = true;
    }
    const JsonRule& item = r.fields.front();
    // i moves on only past an item that stays. In [1, "x", 2] under a number rule that drops, "x"
    // is erased at index 1 and 2 is then checked at index 1.
    for (size_t i = 0; i < items.size();) {
      std::string here = at + "/" + std::to_string(i);
      json before = items[i];
      if (fits(items[i], item, here)) {
        ++i;
        continue;
      }
      if (item.bad == JsonRule::Bad::Spoil) return false;
      if (item.bad == JsonRule::Bad::Default) {
        say(here + " has a wrong value (" + brief(before) + "), put back to its default");
        items[i] = item.fallback;
        ++i;
        continue;
      }
      say(here + " has a wrong value (" + brief(before) + "), dropped");
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
  }

  const json& defaults_;
  JsonMends& out_;
};

}  // namespace

// A value that is not an object is returned untouched with nothing reported, so the caller has to
// test for that itself. Entries no rule names are left as they are.
JsonMends checkJson(json& value, const JsonTable& table, const json& defaults) {
  JsonMends out;
  if (!value.is_object()) return out;
  Checker(defaults, out).record(value, table, "", true);
  return out;
}

}  // namespace eng
