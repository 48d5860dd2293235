// Expressions of text cells: field references, system variables,
// aggregates and display formats (see frx_expr.h).
#include "platform/widgets/reportpack/frx_expr.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/date_time.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_views.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsIdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0xC0;
}

// Splits at commas outside quotes and angle brackets.
std::vector<std::string_view> SplitArgs(std::string_view s) {
  std::vector<std::string_view> parts;
  int angle = 0;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '<') ++angle;
    if (c == '>') --angle;
    if (c == ',' && angle == 0) {
      parts.push_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(Trim(s.substr(start)));
  return parts;
}

std::string ReplacePoint(std::string text, const std::string& separator) {
  if (separator.empty()) return text;
  std::string out;
  for (char c : text) {
    if (c == '.')
      out += separator;
    else
      out += c;
  }
  return out;
}

std::string GroupThousands(const std::string& number) {
  size_t start = number[0] == '-' ? 1 : 0;
  size_t end = number.find('.');
  if (end == std::string::npos) end = number.size();
  std::string out = number.substr(0, start);
  for (size_t i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0) out += ' ';
    out += number[i];
  }
  return out + number.substr(end);
}

// One number conversion of a format, or false.
bool FormatNumber(const std::string& format, double v, const std::string& separator,
                  std::string* out) {
  std::string result;
  bool converted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      result += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      result += '%';
      ++i;
      continue;
    }
    if (converted) return false;
    size_t j = i + 1;
    bool left = j < format.size() && format[j] == '-';
    if (left) ++j;
    int width = 0, precision = -1;
    while (j < format.size() && isdigit(static_cast<unsigned char>(format[j])) && width < 100)
      width = width * 10 + (format[j++] - '0');
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      ++j;
      while (j < format.size() && isdigit(static_cast<unsigned char>(format[j])) && precision < 30)
        precision = precision * 10 + (format[j++] - '0');
    }
    if (j >= format.size() || width >= 100 || precision >= 30) return false;
    char conv = static_cast<char>(tolower(static_cast<unsigned char>(format[j])));
    char buf[512];
    std::string body;
    switch (conv) {
      case 'd':
        snprintf(buf, sizeof buf, "%.0f", std::round(v));
        body = buf;
        break;
      case 'f':
      case 'e':
      case 'g': {
        char spec[8] = {'%', '.', '*', conv, 0};
        snprintf(buf, sizeof buf, spec, precision < 0 ? (conv == 'g' ? 15 : 2) : precision, v);
        body = buf;
        break;
      }
      case 'n':
      case 'm':
        snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 2 : precision, v);
        body = GroupThousands(buf);
        if (conv == 'm') body += "р.";
        break;
      default:
        return false;
    }
    body = ReplacePoint(body, separator.empty() ? std::string(",") : separator);
    if (static_cast<int>(body.size()) < width) {
      std::string pad(size_t(width) - body.size(), ' ');
      body = left ? body + pad : pad + body;
    }
    result += body;
    converted = true;
    i = j;
  }
  if (!converted) return false;
  *out = result;
  return true;
}

bool IsTrue(const Variant& v) {
  if (v.VarType() == varBoolean) return v.ToDouble() != 0;
  if (v.IsNumeric()) return v.ToDouble() != 0;
  return SameText(v.ToString(), "True");
}

}  // namespace

bool ParseFieldRef(std::string_view Expr, TfrxFieldRef* Ref) {
  std::string_view s = Trim(Expr);
  if (s.size() >= 2 && s.front() == '<' && s.back() == '>') s = Trim(s.substr(1, s.size() - 2));
  size_t dot = s.find(".\"");
  if (dot == std::string_view::npos || dot == 0 || s.size() < dot + 3 || s.back() != '"')
    return false;
  std::string_view ds = s.substr(0, dot);
  std::string_view field = s.substr(dot + 2, s.size() - dot - 3);
  for (char c : ds) {
    if (!IsIdentChar(c) && c != ' ') return false;
  }
  if (field.find('"') != std::string_view::npos) return false;
  Ref->DataSet = std::string(Trim(ds));
  Ref->Field = std::string(field);
  return true;
}

bool ParseAggregate(std::string_view Expr, TfrxAggregateCall* Call) {
  std::string_view s = Trim(Expr);
  size_t open = s.find('(');
  if (open == std::string_view::npos || s.back() != ')') return false;
  std::string name(Trim(s.substr(0, open)));
  for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (name != "SUM" && name != "MIN" && name != "MAX" && name != "AVG" && name != "COUNT")
    return false;
  std::vector<std::string_view> args = SplitArgs(s.substr(open + 1, s.size() - open - 2));
  TfrxAggregateCall call;
  call.Function = name;
  size_t next = 0;
  if (name != "COUNT") {
    if (!ParseFieldRef(args[0], &call.Argument)) return false;
    next = 1;
  }
  if (next < args.size()) call.Band = std::string(args[next++]);
  if (next < args.size()) {
    if (args[next] == "0" || args[next] == "1" || args[next] == "2" || args[next] == "3") {
      call.Flags = args[next][0] - '0';
      ++next;
    } else {
      return false;
    }
  }
  if (next != args.size() || call.Band.empty()) return false;
  for (char c : call.Band) {
    if (!IsIdentChar(c)) return false;
  }
  *Call = call;
  return true;
}

std::string PlainFrxValue(const Variant& Value) {
  if (Value.IsClear()) return "";
  if (Value.VarType() == varDouble || Value.VarType() == varCurrency)
    return FloatToStr(Value.ToDouble());
  if (Value.VarType() == varDate) return DateTimeToStr(Value.ToDateTime());
  return Value.ToString();
}

std::string FormatFrxValue(const Variant& Value, TfrxFormatKind Kind, const std::string& Format,
                           const std::string& DecimalSeparator) {
  if (Value.IsClear()) return "";
  try {
    switch (Kind) {
      case fkNumeric: {
        std::string out;
        if (FormatNumber(Format, Value.ToDouble(), DecimalSeparator, &out)) return out;
        break;
      }
      case fkDateTime:
        return FormatDateTime(Format, Value.ToDateTime());
      case fkBoolean: {
        size_t comma = Format.find(',');
        if (comma == std::string::npos) break;
        return IsTrue(Value) ? Format.substr(comma + 1) : Format.substr(0, comma);
      }
      case fkText:
        break;
    }
  } catch (Exception&) {
    // A value of another kind than the format shows as it is.
  }
  return PlainFrxValue(Value);
}

namespace {

struct TDelimiters {
  std::string Open = "[", Close = "]";
};

TDelimiters DelimitersOf(const TfrxCustomMemoView* Memo) {
  TDelimiters d;
  const std::string& s = Memo->ExpressionDelimiters();
  size_t comma = s.find(',');
  if (comma != std::string::npos && comma > 0 && comma + 1 < s.size()) {
    d.Open = s.substr(0, comma);
    d.Close = s.substr(comma + 1);
  }
  return d;
}

// Calls Found(start, end) for each expression: start after the opening
// delimiter, end at the closing one.
template <class F>
void ForEachExpression(const std::string& text, const TDelimiters& d, F&& Found) {
  size_t pos = 0;
  while ((pos = text.find(d.Open, pos)) != std::string::npos) {
    size_t start = pos + d.Open.size();
    int depth = 1;
    size_t i = start;
    size_t end = std::string::npos;
    while (i < text.size()) {
      if (d.Open != d.Close && text.compare(i, d.Open.size(), d.Open) == 0) {
        ++depth;
        i += d.Open.size();
      } else if (text.compare(i, d.Close.size(), d.Close) == 0) {
        if (--depth == 0) {
          end = i;
          break;
        }
        i += d.Close.size();
      } else {
        ++i;
      }
    }
    if (end == std::string::npos) return;
    Found(pos, start, end);
    pos = end + d.Close.size();
  }
}

std::string Evaluate(const TfrxCustomMemoView* Memo, const std::string& expr,
                     TfrxExprContext& Context, bool* known) {
  std::string body = expr;
  TfrxFormatKind kind = Memo->DisplayFormat()->Kind();
  std::string format = Memo->DisplayFormat()->FormatStr();
  std::string separator = Memo->DisplayFormat()->DecimalSeparator();
  size_t tag = body.rfind(" #");
  if (tag != std::string::npos && tag + 2 < body.size() &&
      (body[tag + 2] == 'n' || body[tag + 2] == 'd' || body[tag + 2] == 'b' ||
       body[tag + 2] == 'N' || body[tag + 2] == 'D' || body[tag + 2] == 'B')) {
    char k = static_cast<char>(tolower(static_cast<unsigned char>(body[tag + 2])));
    kind = k == 'n' ? fkNumeric : k == 'd' ? fkDateTime : fkBoolean;
    format = body.substr(tag + 3);
    // A format written with another separator keeps it: the text shows
    // what the user typed.
    separator.clear();
    if (kind == fkNumeric) {
      for (char c : format) {
        if (c == ',') separator = ",";
      }
      for (char& c : format) {
        if (c == ',') c = '.';
      }
    }
    body = body.substr(0, tag);
  }
  Variant value;
  TfrxFieldRef ref;
  std::string name(Trim(body));
  *known = true;
  if (ParseFieldRef(body, &ref) && Context.FieldValue(ref, &value)) {
  } else if (Context.SystemVariable(name, &value)) {
  } else if (Context.AggregateValue(Memo, expr, &value)) {
  } else {
    *known = false;
    return expr;
  }
  if (name == "TotalPages#" && value.IsClear()) return kFrxTotalPagesMark;
  if (kind == fkText) return PlainFrxValue(value);
  return FormatFrxValue(value, kind, format, separator);
}

}  // namespace

std::vector<std::string> MemoExpressions(const TfrxCustomMemoView* Memo) {
  std::vector<std::string> found;
  if (!Memo->AllowExpressions()) return found;
  std::string text = Memo->Text();
  ForEachExpression(text, DelimitersOf(Memo), [&](size_t, size_t start, size_t end) {
    found.push_back(text.substr(start, end - start));
  });
  return found;
}

std::string ExpandMemoText(const TfrxCustomMemoView* Memo, TfrxExprContext& Context) {
  if (Memo->DataSet() != nullptr && !Memo->DataField().empty()) {
    Variant value;
    TfrxFieldRef ref{Memo->DataSet()->UserName(), Memo->DataField()};
    if (!Context.FieldValue(ref, &value)) return "";
    if (Memo->HideZeros() && value.IsNumeric() && value.ToDouble() == 0) return "";
    const TfrxFormat* f = Memo->DisplayFormat();
    return f->Kind() == fkText
               ? PlainFrxValue(value)
               : FormatFrxValue(value, f->Kind(), f->FormatStr(), f->DecimalSeparator());
  }
  std::string text = Memo->Text();
  if (!Memo->AllowExpressions()) return text;
  TDelimiters d = DelimitersOf(Memo);
  std::string out;
  size_t copied = 0;
  ForEachExpression(text, d, [&](size_t open, size_t start, size_t end) {
    bool known = false;
    std::string value = Evaluate(Memo, text.substr(start, end - start), Context, &known);
    if (!known) return;
    out.append(text, copied, open - copied);
    out += value;
    copied = end + d.Close.size();
  });
  out.append(text, copied, std::string::npos);
  if (Memo->HideZeros() && out == "0") return "";
  return out;
}
