#include "DrawingFixture.h"

#include "processor/TransferCurves.h"

#include <cmath>
#include <vector>

using namespace drawing;

namespace
{
constexpr int left = curveX;
constexpr int bottom = panelY + panelSize; // 310

// Columns of the panel that the grid lines (x 590, 640, 690) and their antialiasing touch.
bool isGridColumn (int x)
{
    for (const int a : { 50, 100, 150 })
        if (x == left + a || x == left + a - 1)
            return true;
    return false;
}

// The 201 loop values of the display, accumulated in float as the display does.
std::vector<float> loopValues()
{
    std::vector<float> values;
    for (float v = 0.0f; v < 1.0f; v += 0.005f)
        values.push_back (v);
    return values;
}

// The curve's points for a mode, in window pixels, from the curve formulas.
std::vector<juce::Point<double>> curvePoints (int mode, float ceilingDb, float thresholdDb, float downliftDb)
{
    const auto f = TransferCurves::factorsFor (ceilingDb, thresholdDb, downliftDb);
    std::vector<juce::Point<double>> points;

    for (const float v : loopValues())
    {
        double input = v, output = 0.0;

        if (mode == 1)
            output = TransferCurves::linear (v, f.ceiling, f.threshold, f.downlift);
        else if (mode == 2)
            output = TransferCurves::quadratic (v, f.ceiling, f.threshold, f.downlift);
        else
        {
            const auto p =
                TransferCurves::bezierPoint (v,
                                             TransferCurves::bezierControlPoint (f.threshold, f.downlift),
                                             f.ceiling);
            input = p.x;
            output = p.y;
        }

        points.push_back ({ left + 200.0 * input, bottom - 200.0 * output });
    }

    return points;
}

// The curve's y at window x on the polyline through the points.
double curveYAt (const std::vector<juce::Point<double>>& points, double x)
{
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x >= x)
        {
            const auto a = points[i - 1], b = points[i];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    return points.back().y;
}

// Weighted centre of the curve's darkening of the whitesmoke panel along a column.
double darkCentre (const juce::Image& image, int column, int from, int to)
{
    double weight = 0.0, moment = 0.0;
    for (int y = from; y < to; ++y)
    {
        const double w = 245 - image.getPixelAt (column, y).getRed();
        weight += w;
        moment += w * (y + 0.5);
    }
    return weight > 0.0 ? moment / weight : -1.0;
}

// The curve panel with nothing on it but the 1:1 line and the grid, in the theme colour.
juce::Image emptyCurvePanel (juce::Colour theme)
{
    return reference (panel,
                      [&] (juce::Graphics& g)
                      {
                          g.setColour (theme);
                          g.drawLine (left, bottom, left + 200.0f, panelY, 0.5f);
                          for (const int a : { 100, 50, 150 })
                              g.drawLine (float (left + a), panelY, float (left + a), bottom, 0.5f);
                      });
}
} // namespace

class CurveDisplay : public EditorFixture
{
};

// The stroke's centre in a column lies on the curve the formulas give: the Linear and
// Quadratic curves by input level, the Bezier curve traced by its own parameter.
TEST_F (CurveDisplay, DrawsEachModesCurveWhereTheFormulasPutIt)
{
    struct Settings
    {
        float ceilingDb, thresholdDb, downliftDb;
    };

    const Settings settings[] { { -6.0f, -12.0f, 0.0f }, { -6.0f, -12.0f, 6.0f }, { -20.0f, -30.0f, 3.0f } };
    const int columns[] { 560, 600, 625, 650, 710, 735 };

    for (int mode = 1; mode <= 3; ++mode)
    {
        for (const auto& s : settings)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", ceiling " + std::to_string (s.ceilingDb)
                          + ", threshold " + std::to_string (s.thresholdDb) + ", downlift "
                          + std::to_string (s.downliftDb));
            processor.curveModeId.store (mode);
            editor->zoom.store (2.0f); // no mapping lines, so no clamp of the threshold
            setSettings (s.ceilingDb, s.thresholdDb, s.downliftDb);
            const auto image = snapshot();
            const auto points = curvePoints (mode, s.ceilingDb, s.thresholdDb, s.downliftDb);

            int measured = 0;
            for (const int column : columns)
            {
                const double expected = curveYAt (points, column + 0.5);
                const double diagonal = bottom - (column + 0.5 - left);

                // Only where the stroke stands clear of the 1:1 line and of the panel's edges.
                if (std::abs (expected - diagonal) < 9.0 || isGridColumn (column) || expected > bottom - 8
                    || expected < panelY + 8)
                    continue;

                ++measured;
                EXPECT_NEAR (darkCentre (image, column, int (expected) - 6, int (expected) + 7),
                             expected,
                             0.3)
                    << "column " << column;
            }
            EXPECT_GE (measured, 3);
        }
    }

    // The Bezier measurement has teeth: with 6 dB downlift the curve traced by parameter
    // and the processor's mapping (table indexed by the level) lie far apart.
    const auto f = TransferCurves::factorsFor (-6.0f, -12.0f, 6.0f);
    std::vector<TransferCurves::CurvePoint> table (TransferCurves::tableSize);
    TransferCurves::fillBezierTable (table.data(), f.ceiling, f.threshold, f.downlift);
    const auto traced = curveYAt (curvePoints (3, -6.0f, -12.0f, 6.0f), 600.5);
    const auto mapped = bottom - 200.0 * TransferCurves::bezier (0.3025f, table.data());
    EXPECT_GT (std::abs (traced - mapped), 3.0);
}

// The fill under the curve ends in a vertical drop at 200 x the detector level.
TEST_F (CurveDisplay, FillsUnderTheCurveUpToTheDetectorLevel)
{
    const auto v = loopValues();
    ASSERT_EQ (v.size(), 201u);

    struct Case
    {
        float level;
        double edge; // window x of the fill's right edge
    };

    const Case cases[] {
        { 1e-20f, left + 0.0 },
        { v[60], left + 200.0 * v[60] },
        { v[120], left + 200.0 * v[120] },
        { v[175], left + 200.0 * v[175] },
        { 1.0f, left + 200.0 },
        { 1.5f, left + 200.0 },
    };

    for (int mode = 1; mode <= 3; ++mode)
    {
        processor.curveModeId.store (mode);

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", level " + std::to_string (c.level));
            setSettings (-6.0f, -12.0f, 0.0f);
            processor.curveInputLevel.store (c.level);
            const auto image = snapshot();
            const auto filled = over (panel, originalBar);

            // Row 305, 5 pixels above the bottom, lies under the curve from x 550 on.
            for (int x = 550; x < left + 200; ++x)
            {
                if (isGridColumn (x) || (x < c.edge + 1.0 && x + 1 > c.edge - 1.0))
                    continue;

                const bool inside = x + 1 <= c.edge;
                EXPECT_EQ (image.getPixelAt (x, 305), inside ? filled : panel) << "x " << x;
            }
        }
    }
}

TEST_F (CurveDisplay, AnUnknownCurveModeDrawsOnlyPanelDiagonalAndGrid)
{
    for (const int mode : { 0, 4, -1 })
    {
        for (const int themeId : { 1, 5 })
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + ", theme " + std::to_string (themeId));
            processor.curveModeId.store (mode);
            processor.backColorId.store (themeId);
            editor->otherLookAndFeel.themeColour = juce::Colour (palette[themeId]);
            processor.curveInputLevel.store (0.8f);
            const auto image = snapshot();
            std::string where;
            EXPECT_EQ (countDifferences (image,
                                         emptyCurvePanel (juce::Colour (palette[themeId])),
                                         { left, panelY, 200, 200 },
                                         where),
                       0)
                << where;
        }
    }
}

// Under the curve and the fill lie the 1:1 line and the grid in the theme colour, so a
// different theme changes those pixels and only those of the empty panel.
TEST_F (CurveDisplay, KeepsDiagonalAndGridUnderTheFillAndTheCurve)
{
    processor.curveModeId.store (1);
    setSettings (-6.0f, -12.0f, 0.0f);
    processor.curveInputLevel.store (1.0f);

    editor->otherLookAndFeel.themeColour = juce::Colour (palette[1]);
    const auto steelblue = snapshot();
    editor->otherLookAndFeel.themeColour = juce::Colour (palette[5]);
    const auto deeppink = snapshot();

    const auto empty = emptyCurvePanel (juce::Colour (palette[1]));
    const auto emptyOther = emptyCurvePanel (juce::Colour (palette[5]));

    for (int y = panelY; y < bottom; ++y)
        for (int x = left; x < left + 200; ++x)
        {
            const bool underLines = empty.getPixelAt (x, y) != emptyOther.getPixelAt (x, y);
            const bool changed = steelblue.getPixelAt (x, y) != deeppink.getPixelAt (x, y);
            ASSERT_EQ (changed, underLines) << "(" << x << ", " << y << ")";
        }

    // Where the fill covers the grid, the line shows through the translucent fill.
    EXPECT_EQ (steelblue.getPixelAt (left + 100, 300),
               over (empty.getPixelAt (left + 100, 300), originalBar));
}
