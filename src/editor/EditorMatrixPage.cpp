/*
 * Builds the modulation matrix's controls into the matrix group and shows one page of its
 * destination columns at a time. buildMatrixPage creates four page buttons, a reset button, one
 * digital knob per source and destination pair, the row and column labels and the highlighters.
 * showMatrixPage then picks which of those cells and labels are visible, so it needs the build to
 * have filled every array it indexes.
 */
#include "editor/QuarnelAudioProcessorEditor.h"

#include "editor/HelpTexts.h"
#include "processor/Identifiers.h"

namespace
{
// Page p shows destination columns (p - 1) * 12 to (p - 1) * 12 + 11; page 3, for instance, shows
// columns 24 to 35.
constexpr int destinationsPerPage = 12;
constexpr int sourcesShown = 14;
} // namespace

void QuarnelAudioProcessorEditor::buildMatrixPage()
{
    auto& f = *widgetFactory;
    auto& group = *groups[modMatrix];
    // The callbacks hold a SafePointer, so a click that arrives after the editor is gone does
    // nothing.
    const juce::Component::SafePointer<QuarnelAudioProcessorEditor> safe (this);

    for (int page = 1; page <= 4; ++page)
    {
        const juce::String prefix = "MATRIX" + juce::String (page) + "_";
        f.addPanelButton (group, matrixPageButtons[(size_t) page - 1], ids::names::MATRIX_PAGE + juce::String (page), HelpTexts::forControl (prefix + "panel"), 3, prefix);
        matrixPageButtons[(size_t) page - 1]->onClick = [safe, page]
        {
            if (safe != nullptr)
                safe->onMatrixPageButton (page);
        };
    }

    f.addActionButton (group, matrixReset, ids::MATRIX_RESET, ids::names::RESET, HelpTexts::forControl (ids::MATRIX_RESET));
    matrixReset->onClick = [safe]
    {
        if (safe == nullptr)
            return;
        for (int row = 0; row < ModMatrixNames::numSources; ++row)
            safe->setMatrixRow (row, 0.0f);
    };

    for (int row = 0; row < ModMatrixNames::numSources; ++row)
    {
        auto& cells = matrixRows[(size_t) row];
        for (int column = 0; column < ModMatrixNames::numDestinations; ++column)
        {
            // Each cell's parameter id is "MATRIX_<row>_<column>": row 2, column 13 gives
            // "MATRIX_2_13".
            const auto id = "MATRIX_" + juce::String (row) + "_" + juce::String (column);
            f.addDigitalKnob (group, cells.fields[(size_t) column], cells.attachments[(size_t) column], id, ids::MATRIX_AMOUNT_NAME, ids::MATRIX_AMOUNT_HELP, row, column);
        }
    }

    const auto makeLabel = [&] (bool isRow, int index, const juce::String& text)
    {
        auto label = std::make_shared<ZQ_Label> (messageCarrier, receiveData, themeService, (isRow ? "modInput_" : "modOutput_") + juce::String (index), isRow, index);
        group.addAndMakeVisible (*label);
        label->setText (text);
        f.registerComponent (label);
        return label;
    };
    for (int row = 0; row < ModMatrixNames::numSources; ++row)
        rowLabels[(size_t) row] = makeLabel (true, row, matrixNames.getSource (row));
    for (int column = 0; column < ModMatrixNames::numDestinations; ++column)
        columnLabels[(size_t) column] = makeLabel (false, column, matrixNames.getDestination (column));

    for (auto& highlighter : highlighters)
    {
        highlighter = std::make_unique<ZQ_Highlighter>();
        group.addAndMakeVisible (*highlighter);
    }
}

void QuarnelAudioProcessorEditor::showMatrixPage (int page)
{
    const bool known = page >= 1 && page <= 4;
    // An unknown page falls back to first = 0 and hides every column label, but the cells of
    // columns 0 to 11 stay shown.
    const int first = known ? (page - 1) * destinationsPerPage : 0;

    for (int column = 0; column < ModMatrixNames::numDestinations; ++column)
    {
        const bool shownColumn = column >= first && column < first + destinationsPerPage;
        columnLabels[(size_t) column]->setVisible (known && shownColumn);
        for (int row = 0; row < ModMatrixNames::numSources; ++row)
            matrixRows[(size_t) row].fields[(size_t) column]->setVisible (shownColumn && row < sourcesShown);
    }

    for (int row = 0; row < ModMatrixNames::numSources; ++row)
        rowLabels[(size_t) row]->setVisible (row < sourcesShown);
}
