// Reading a drive and writing the values back must never change it: over every numerical
// parameter of every shipped sample sheet, a raw value converts to an engineering value and
// back to itself, directly and through the text a parameter file holds.
#include <cmath>
#include <filesystem>
#include <random>

#include "DisplayFormat.h"
#include "EdsFile.h"
#include "ParamScaling.h"
#include "ParamTransfer.h"
#include "ParamsFixture.h"
#include "ReadNumber.h"

namespace korvane::test {
namespace {

std::vector<std::string> SampleSheets() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLE_EDS_DIR)) {
    if (entry.path().extension() == ".kpe") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool IsIntegerType(ESecondaryType t) { return t != DT_FLOAT32 && t != DT_FLOAT64; }

// The raw values to try for a parameter: all of them for narrow integer ranges, the ends and
// an even spread plus random ones for wide ranges; floats on and off their display grid.
// `spread` bounds the number of evenly spread values.
std::vector<double> RawSamples(const CNumerParamInfo& info, double lo, double hi, std::mt19937& rng,
                               double spread = 70000) {
  std::vector<double> raws;
  const ESecondaryType type = info.GetSecondaryType();
  if (IsIntegerType(type)) {
    if (hi - lo <= spread) {
      for (double r = lo; r <= hi; ++r) raws.push_back(r);
    } else {
      const double step = std::floor((hi - lo) / std::min(spread, 20000.0));
      for (double r = lo; r <= hi; r += step) raws.push_back(r);
      std::uniform_int_distribution<long long> pick(static_cast<long long>(lo), static_cast<long long>(hi));
      for (int i = 0; i < 2000; ++i) raws.push_back(static_cast<double>(pick(rng)));
      raws.push_back(hi);
    }
    return raws;
  }
  // A float register holds the value itself; the display grid is 10^-p in raw units.
  const double unit = std::pow(10.0, -DecimalPlaces(info.GetDisplayFormat()));
  const double steps = std::floor((hi - lo) / unit);
  const double stride = std::max(1.0, std::floor(steps / std::min(spread, 20000.0)));
  for (double k = 0; k <= steps; k += stride) raws.push_back(static_cast<float>(lo + k * unit));
  std::uniform_real_distribution<double> any(lo, hi);
  for (int i = 0; i < 2000; ++i) raws.push_back(static_cast<float>(any(rng)));
  return raws;
}

bool SameRegister(ESecondaryType type, double a, double b) {
  if (type == DT_FLOAT32) return static_cast<float>(a) == static_cast<float>(b);
  return a == b;
}

struct Sheet {
  std::string path;
  std::unique_ptr<CEdsLibrary> library = std::make_unique<CEdsLibrary>();
  const CEdsFile* eds = nullptr;
};

class SampleSheetRoundTrip : public ParamsTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    ParamsTest::SetUp();
    sheet_.path = GetParam();
    ASSERT_TRUE(sheet_.library->ScanFiles({sheet_.path}));
    ASSERT_EQ(sheet_.library->LoadSheet(sheet_.path, sheet_.eds), EDS_LOAD_OK) << sheet_.path;
  }
  void TearDown() override {
    if (sheet_.eds) sheet_.library->ReleaseSheet(sheet_.eds);
    ParamsTest::TearDown();
  }

  std::unique_ptr<CParamSet> SetFor(const CModelInfo& model) {
    return MakeSet(*sheet_.library,
                   DriveIdentity{sheet_.eds->GetDriveTypeNumber(), model.number, sheet_.eds->GetSoftwareVersion()});
  }

  template <typename F>
  void ForEachNumerical(F f) {
    for (const auto* map : {&sheet_.eds->GetNormalParams(), &sheet_.eds->GetHiddenParams()}) {
      for (const auto& [name, info] : *map) {
        if (const CNumerParamInfo* numer = NumerOf(info.get())) f(name, *numer);
      }
    }
  }

  Sheet sheet_;
  std::mt19937 rng_{12345};
};

TEST_P(SampleSheetRoundTrip, RawToEngineeringAndBackGivesTheSameRegister) {
  for (const CModelInfo& model : sheet_.eds->GetModels()) {
    auto set = SetFor(model);
    ForEachNumerical([&](const std::string& name, const CNumerParamInfo& info) {
      const double lo = info.GetMin(model.size), hi = info.GetMax(model.size);
      int failures = 0;
      for (double raw : RawSamples(info, lo, hi, rng_)) {
        const double eng = RawToEngineering(*set, name, raw);
        const double back = EngineeringToRaw(*set, name, eng);
        if (!SameRegister(info.GetSecondaryType(), back, raw) && failures++ < 3) {
          ADD_FAILURE() << name << " model " << model.size << ": raw " << raw << " -> " << eng << " -> " << back;
        }
      }
    });
  }
}

TEST_P(SampleSheetRoundTrip, RawThroughTheFileTextGivesTheSameRegister) {
  // Only where the display format tells the raw value from its neighbours can its text carry
  // it; eds check warns about the other parameters.
  for (const CModelInfo& model : sheet_.eds->GetModels()) {
    auto set = SetFor(model);
    ForEachNumerical([&](const std::string& name, const CNumerParamInfo& info) {
      const std::string& format = info.GetDisplayFormat();
      const double lo = info.GetMin(model.size), hi = info.GetMax(model.size);
      const bool isFloat = !IsIntegerType(info.GetSecondaryType());
      const double unit = isFloat ? std::pow(10.0, -DecimalPlaces(format)) : 1.0;
      int failures = 0;
      for (double raw : RawSamples(info, lo, hi, rng_, 3000)) {
        // Off-grid floats have no text of their own.
        if (isFloat && static_cast<float>(std::round(raw / unit) * unit) != static_cast<float>(raw)) continue;
        const std::string text = FileValueText(format, RawToEngineering(*set, name, raw));
        const std::string below = FileValueText(format, RawToEngineering(*set, name, raw - unit));
        const std::string above = FileValueText(format, RawToEngineering(*set, name, raw + unit));
        if (text == below || text == above) continue;
        const double loaded = RoundFileValue(*set, set->FindParamInfo(name), ReadNumber(text));
        const double back = EngineeringToRaw(*set, name, loaded);
        if (!SameRegister(info.GetSecondaryType(), back, raw) && failures++ < 3) {
          ADD_FAILURE() << name << " model " << model.size << ": raw " << raw << " -> \"" << text << "\" -> " << back;
        }
      }
    });
  }
}

TEST_P(SampleSheetRoundTrip, SavedAndLoadedFileWritesBackTheRegistersItWasReadFrom) {
  // The whole path of a drive read into a file and written back: values as the drive sends
  // them, saved, loaded into a fresh set, converted for the drive.
  TempDir dir;
  const CModelInfo& model = sheet_.eds->GetModels().front();
  auto set = SetFor(model);
  std::map<std::string, double> sent;
  ForEachNumerical([&](const std::string& name, const CNumerParamInfo& info) {
    const double lo = info.GetMin(model.size), hi = info.GetMax(model.size);
    const std::vector<double> raws = RawSamples(info, lo, hi, rng_);
    std::uniform_int_distribution<size_t> pick(0, raws.size() - 1);
    double raw = raws[pick(rng_)];
    if (!IsIntegerType(info.GetSecondaryType())) {
      const double unit = std::pow(10.0, -DecimalPlaces(info.GetDisplayFormat()));
      raw = static_cast<float>(std::round(raw / unit) * unit);
    }
    sent[name] = raw;
  });
  // As a drive read does: what a scaling links to is read first.
  std::vector<std::string> names;
  for (const auto& entry : sent) names.push_back(entry.first);
  for (const std::string& name : TransferOrder(*set, names)) set->SetValueFromDrive(name, sent[name]);
  const std::string path = dir.File("read.kpf");
  auto loaded = std::make_unique<CParamSet>(sheet_.library.get());
  try {
    set->SaveToFile(path, "// round trip\r\n\r\n");
    loaded->LoadFromFile(path);
  } catch (const CKPFException& e) {
    FAIL() << "code " << static_cast<int>(e.code) << "/" << e.subCode << " " << e.text1;
  }
  for (const auto& [name, raw] : sent) {
    const CParamInfo* info = set->FindParamInfo(name);
    const std::string& format = info->GetDisplayFormat();
    const double unit = IsIntegerType(info->GetSecondaryType()) ? 1.0 : std::pow(10.0, -DecimalPlaces(format));
    const std::string text = FileValueText(format, set->GetValue(name));
    if (text == FileValueText(format, RawToEngineering(*set, name, raw - unit)) ||
        text == FileValueText(format, RawToEngineering(*set, name, raw + unit)))
      continue;
    EXPECT_TRUE(SameRegister(info->GetSecondaryType(), loaded->GetRawForDrive(name), raw))
        << name << ": raw " << raw << " saved as " << text << ", loaded " << loaded->GetValue(name) << " -> "
        << loaded->GetRawForDrive(name);
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, SampleSheetRoundTrip, ::testing::ValuesIn(SampleSheets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = std::filesystem::path(info.param).stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace korvane::test
