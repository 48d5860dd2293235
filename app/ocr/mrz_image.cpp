#include "app/ocr/mrz_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The skew searched, in degrees either way, first coarsely and then finely
// around the best coarse angle.
constexpr double kMaxSkew = 5.0;
constexpr double kCoarseStep = 0.2;
constexpr double kFineStep = 0.02;
// A row of the straightened page holds print when this many dark points lie
// on it: the scanner's lone specks are gone by then.
constexpr int kPrintRow = 3;
// The height of a line of print the engine reads the zone best at, in
// pixels (measured over drawn scans: 30 and 40 read worse).
constexpr double kEngineLineHeight = 50.0;
constexpr double kMaxEnlargement = 4.0;
// White around a cut line, in the cut's own pixels.
constexpr int kBorder = 12;

struct TPoint {
  int X, Y;
};

// The threshold between ink and paper that splits the grey levels'
// histogram into the two classes of least spread within (Otsu's).
int OtsuThreshold(const TGrayPicture& Picture) {
  std::array<int64_t, 256> histogram{};
  for (const uint8_t p : Picture.Pixels) ++histogram[p];
  int64_t total = 0, sum = 0;
  for (int i = 0; i < 256; ++i) {
    total += histogram[i];
    sum += i * histogram[i];
  }
  int64_t darkCount = 0, darkSum = 0;
  double best = -1;
  int threshold = 128;
  for (int t = 0; t < 255; ++t) {
    darkCount += histogram[t];
    darkSum += t * histogram[t];
    const int64_t lightCount = total - darkCount;
    if (darkCount == 0 || lightCount == 0) continue;
    const double darkMean = static_cast<double>(darkSum) / darkCount;
    const double lightMean = static_cast<double>(sum - darkSum) / lightCount;
    const double between = static_cast<double>(darkCount) * lightCount * (darkMean - lightMean) *
                           (darkMean - lightMean);
    if (between > best) {
      best = between;
      threshold = t + 1;
    }
  }
  return threshold;
}

// The dark points of the page that have dark neighbours: a lone dark pixel
// is the scanner's speck, not print.
std::vector<TPoint> InkPoints(const TGrayPicture& Page) {
  const int threshold = OtsuThreshold(Page);
  std::vector<TPoint> points;
  for (int y = 1; y + 1 < Page.Height; ++y) {
    for (int x = 1; x + 1 < Page.Width; ++x) {
      if (Page.At(x, y) >= threshold) continue;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) neighbours += Page.At(x + dx, y + dy) < threshold;
      if (neighbours >= 3) points.push_back({x, y});  // itself and two more
    }
  }
  return points;
}

// The page turned by Angle (radians) about its centre: where a point of the
// page lies on the straightened page, and back.
struct TTurn {
  double Cx, Cy, Sin, Cos;
  TTurn(const TGrayPicture& Page, double Angle)
      : Cx(Page.Width / 2.0), Cy(Page.Height / 2.0), Sin(std::sin(Angle)), Cos(std::cos(Angle)) {}
  double TurnedX(double X, double Y) const { return (X - Cx) * Cos - (Y - Cy) * Sin + Cx; }
  double TurnedY(double X, double Y) const { return (X - Cx) * Sin + (Y - Cy) * Cos + Cy; }
  double PageX(double X, double Y) const { return (X - Cx) * Cos + (Y - Cy) * Sin + Cx; }
  double PageY(double X, double Y) const { return -(X - Cx) * Sin + (Y - Cy) * Cos + Cy; }
};

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180.0; }

// How sharply the points (every Stride-th) fall into rows when the page is
// turned by Degrees: the sum of the squared counts of the rows, largest when
// the lines of print lie level.
double RowSharpness(const TGrayPicture& Page, const std::vector<TPoint>& Points, double Degrees,
                    size_t Stride) {
  const TTurn turn(Page, Radians(Degrees));
  const int margin = Page.Width / 8 + 2;  // a turned row may leave the page by this much
  std::vector<int> rows(Page.Height + 2 * margin, 0);
  for (size_t i = 0; i < Points.size(); i += Stride) {
    const int row = static_cast<int>(std::lround(turn.TurnedY(Points[i].X, Points[i].Y))) + margin;
    if (row >= 0 && row < static_cast<int>(rows.size())) ++rows[row];
  }
  double sharpness = 0;
  for (const int count : rows) sharpness += static_cast<double>(count) * count;
  return sharpness;
}

// The turn (degrees) that lays the points' rows level.
double LevellingTurn(const TGrayPicture& Page, const std::vector<TPoint>& Points) {
  if (Points.empty()) return 0;
  const auto bestIn = [&](double From, double To, double Step, size_t Stride) {
    double best = From, bestSharpness = -1;
    for (double a = From; a <= To + Step / 2; a += Step) {
      const double sharpness = RowSharpness(Page, Points, a, Stride);
      if (sharpness > bestSharpness) {
        bestSharpness = sharpness;
        best = a;
      }
    }
    return best;
  };
  // A coarse angle needs but a quarter of the points.
  const double coarse = bestIn(-kMaxSkew, kMaxSkew, kCoarseStep, 4);
  return bestIn(coarse - kCoarseStep, coarse + kCoarseStep, kFineStep, 1);
}

// A line of print on the straightened page: its rows and its columns.
struct TBand {
  int Top, Bottom;  // inclusive
  int Left = 0, Right = 0;
  int Height() const { return Bottom - Top + 1; }
  int Length() const { return Right - Left + 1; }
};

// The lines of print of the straightened page, top down, each with the
// columns its print spans (the outermost hundredth of its points left out,
// so that a speck at the edge does not lengthen it).
std::vector<TBand> PrintBands(const TGrayPicture& Page, const std::vector<TPoint>& Points,
                              const TTurn& Turn) {
  const int margin = Page.Width / 8 + 2;
  const int rowsCount = Page.Height + 2 * margin;
  std::vector<std::vector<int>> columns(rowsCount);
  for (const TPoint& p : Points) {
    const int row = static_cast<int>(std::lround(Turn.TurnedY(p.X, p.Y))) + margin;
    if (row >= 0 && row < rowsCount)
      columns[row].push_back(static_cast<int>(std::lround(Turn.TurnedX(p.X, p.Y))));
  }
  std::vector<TBand> bands;
  for (int row = 0; row < rowsCount;) {
    if (static_cast<int>(columns[row].size()) < kPrintRow) {
      ++row;
      continue;
    }
    TBand band{row, row};
    while (band.Bottom + 1 < rowsCount &&
           static_cast<int>(columns[band.Bottom + 1].size()) >= kPrintRow)
      ++band.Bottom;
    std::vector<int> xs;
    for (int r = band.Top; r <= band.Bottom; ++r)
      xs.insert(xs.end(), columns[r].begin(), columns[r].end());
    std::sort(xs.begin(), xs.end());
    const size_t cut = xs.size() / 100;
    band.Left = xs[cut];
    band.Right = xs[xs.size() - 1 - cut];
    band.Top -= margin;
    band.Bottom -= margin;
    bands.push_back(band);
    row = band.Bottom + margin + 1;
  }
  return bands;
}

// The two lines of the zone among the bands: the lowest two long lines of
// print of a line's height, one right below the other.
bool FindZone(const std::vector<TBand>& Bands, int PageHeight, TBand* First, TBand* Second) {
  std::vector<TBand> lines;
  for (const TBand& band : Bands)
    if (band.Height() >= 8 && band.Height() <= PageHeight / 8) lines.push_back(band);
  int longest = 0;
  for (const TBand& line : lines) longest = std::max(longest, line.Length());
  std::erase_if(lines, [&](const TBand& l) { return l.Length() * 10 < longest * 6; });
  if (lines.size() < 2) return false;
  *First = lines[lines.size() - 2];
  *Second = lines.back();
  const int height = std::max(First->Height(), Second->Height());
  return Second->Top - First->Bottom <= 2 * height &&
         std::abs(First->Length() - Second->Length()) * 5 < longest;
}

// The band cut out of the page along its turn, enlarged by Scale with a
// white border. The grey is kept: the engine's own thresholding of the
// enlarged grey reads the zone better than black and white made here, and
// smoothing the scanner's specks away costs more characters than it saves.
TGrayPicture CutBand(const TGrayPicture& Page, const TTurn& Turn, const TBand& Band, double Scale) {
  // Room around the print, short of the next line's.
  const int across = std::max(2, Band.Height() / 5), along = Band.Height() / 2;
  const double left = Band.Left - along, top = Band.Top - across;
  const double right = Band.Right + along, bottom = Band.Bottom + across;
  TGrayPicture cut;
  cut.Width = static_cast<int>((right - left + 1) * Scale) + 2 * kBorder;
  cut.Height = static_cast<int>((bottom - top + 1) * Scale) + 2 * kBorder;
  if (Page.Dpi > 0) cut.Dpi = static_cast<int>(std::lround(Page.Dpi * Scale));
  cut.Pixels.assign(static_cast<size_t>(cut.Width) * cut.Height, 255);
  // The page's grey between its four pixels around (X, Y); paper beyond it.
  const auto sample = [&](double X, double Y) {
    if (X < 0 || Y < 0 || X > Page.Width - 1 || Y > Page.Height - 1) return 255.0;
    const int x0 = std::min(static_cast<int>(X), Page.Width - 2);
    const int y0 = std::min(static_cast<int>(Y), Page.Height - 2);
    const double fx = X - x0, fy = Y - y0;
    return (Page.At(x0, y0) * (1 - fx) + Page.At(x0 + 1, y0) * fx) * (1 - fy) +
           (Page.At(x0, y0 + 1) * (1 - fx) + Page.At(x0 + 1, y0 + 1) * fx) * fy;
  };
  for (int v = kBorder; v < cut.Height - kBorder; ++v) {
    for (int u = kBorder; u < cut.Width - kBorder; ++u) {
      const double x = left + (u - kBorder + 0.5) / Scale - 0.5;
      const double y = top + (v - kBorder + 0.5) / Scale - 0.5;
      cut.Pixels[static_cast<size_t>(v) * cut.Width + u] = static_cast<uint8_t>(
          std::clamp(std::lround(sample(Turn.PageX(x, y), Turn.PageY(x, y))), 0L, 255L));
    }
  }
  return cut;
}

}  // namespace

double MeasureSkew(const TGrayPicture& Page) { return -LevellingTurn(Page, InkPoints(Page)); }

std::vector<TGrayPicture> CutZoneLines(const TGrayPicture& Page) {
  if (Page.Width < 3 || Page.Height < 3) return {};
  const std::vector<TPoint> points = InkPoints(Page);
  const TTurn turn(Page, Radians(LevellingTurn(Page, points)));
  TBand first{0, 0}, second{0, 0};
  if (!FindZone(PrintBands(Page, points, turn), Page.Height, &first, &second)) return {};
  const int height = std::max(first.Height(), second.Height());
  const double scale = std::clamp(kEngineLineHeight / height, 1.0, kMaxEnlargement);
  return {CutBand(Page, turn, first, scale), CutBand(Page, turn, second, scale)};
}
