/*
 * Holds the spelling of attribute names as compile-time string views, one constant per attribute,
 * sorted by constant name without regard to letter case. Each is an inline constexpr view of a
 * string literal, so every translation unit shares one definition and the view never outlives its
 * characters. They sit in report::attr so that short names such as Left, Text or Name do not clash
 * with other identifiers. Code compares them directly with attribute names read from a file, so
 * the exact spelling and letter case of each value matter.
 */
#pragma once

#include <QStringView>

// Names of the attributes that are read or written outside the typed readers of this folder
// (Frame, Fill, Font, ValueFormat, BandOptions, PageFormat), so that the spelling of every
// attribute lives here.
namespace report::attr {

inline constexpr QStringView AllowExpressions = u"AllowExpressions";
inline constexpr QStringView AllowHTMLTags = u"AllowHTMLTags";
// A dotted value is one attribute name whose spelling contains the dot. The constant drops the
// dot, so "BackPicture.PropData" is BackPicturePropData, and it is a different attribute from the
// plain PropData below.
inline constexpr QStringView BackPicturePropData = u"BackPicture.PropData";
inline constexpr QStringView BarType = u"BarType";
inline constexpr QStringView BeginColor = u"BeginColor";
inline constexpr QStringView Caption = u"Caption";
inline constexpr QStringView CellFieldsText = u"CellFields.Text";
inline constexpr QStringView CellLevels = u"CellLevels";
inline constexpr QStringView Center = u"Center";
inline constexpr QStringView CheckColor = u"CheckColor";
inline constexpr QStringView Checked = u"Checked";
inline constexpr QStringView CheckStyle = u"CheckStyle";
inline constexpr QStringView ClientHeight = u"ClientHeight";
inline constexpr QStringView ClientWidth = u"ClientWidth";
inline constexpr QStringView ColumnFieldsText = u"ColumnFields.Text";
inline constexpr QStringView ColumnLevels = u"ColumnLevels";
// BandOptions reads Columns, ColumnWidth and Condition through string literals of its own, not
// these constants, so a change of spelling here does not reach it.
inline constexpr QStringView Columns = u"Columns";
inline constexpr QStringView ColumnWidth = u"ColumnWidth";
inline constexpr QStringView Condition = u"Condition";
inline constexpr QStringView DataField = u"DataField";
inline constexpr QStringView DataSet = u"DataSet";
inline constexpr QStringView DataSetName = u"DataSetName";
inline constexpr QStringView Date = u"Date";
inline constexpr QStringView Diagonal = u"Diagonal";
inline constexpr QStringView DownThenAcross = u"DownThenAcross";
inline constexpr QStringView Enabled = u"Enabled";
inline constexpr QStringView EndColor = u"EndColor";
inline constexpr QStringView Expression = u"Expression";
inline constexpr QStringView ExpressionDelimiters = u"ExpressionDelimiters";
inline constexpr QStringView GapX = u"GapX";
inline constexpr QStringView GapY = u"GapY";
inline constexpr QStringView HAlign = u"HAlign";
inline constexpr QStringView Height = u"Height";
inline constexpr QStringView Hint = u"Hint";
inline constexpr QStringView IniFile = u"IniFile";
inline constexpr QStringView ItemIndex = u"ItemIndex";
inline constexpr QStringView ItemsText = u"Items.Text";
inline constexpr QStringView KeepAspectRatio = u"KeepAspectRatio";
inline constexpr QStringView Left = u"Left";
inline constexpr QStringView LinesText = u"Lines.Text";
inline constexpr QStringView MaxLength = u"MaxLength";
inline constexpr QStringView MemoText = u"Memo.Text";
inline constexpr QStringView ModalResult = u"ModalResult";
inline constexpr QStringView Name = u"Name";
inline constexpr QStringView NextCross = u"NextCross";
inline constexpr QStringView NextCrossGap = u"NextCrossGap";
inline constexpr QStringView OnClick = u"OnClick";
inline constexpr QStringView OnRunDialogs = u"OnRunDialogs";
inline constexpr QStringView OnStartReport = u"OnStartReport";
inline constexpr QStringView OnStopReport = u"OnStopReport";
inline constexpr QStringView Page = u"Page";
inline constexpr QStringView PaperSize = u"PaperSize";
inline constexpr QStringView ParentFont = u"ParentFont";
inline constexpr QStringView PasswordChar = u"PasswordChar";
inline constexpr QStringView PicturePropData = u"Picture.PropData";
inline constexpr QStringView PlainCells = u"PlainCells";
inline constexpr QStringView PropData = u"PropData";
// Both dotted parts are joined in the constant names: ReportOptions.IsFMXReport becomes
// ReportOptionsIsFMXReport, and ReportOptions.Name becomes ReportOptionsName, which is kept apart
// from the plain Name.
inline constexpr QStringView ReportOptionsIsFMXReport = u"ReportOptions.IsFMXReport";
inline constexpr QStringView ReportOptionsName = u"ReportOptions.Name";
inline constexpr QStringView ResetPageNumbers = u"ResetPageNumbers";
inline constexpr QStringView Rotation = u"Rotation";
inline constexpr QStringView RowFieldsText = u"RowFields.Text";
inline constexpr QStringView RowLevels = u"RowLevels";
inline constexpr QStringView RTLReading = u"RTLReading";
inline constexpr QStringView ScriptLanguage = u"ScriptLanguage";
// The constant name repeats Text because the attribute itself is ScriptText.Text; it is not the
// plain Text attribute.
inline constexpr QStringView ScriptTextText = u"ScriptText.Text";
inline constexpr QStringView Shape = u"Shape";
inline constexpr QStringView ShiftMode = u"ShiftMode";
inline constexpr QStringView ShowColumnTotal = u"ShowColumnTotal";
inline constexpr QStringView ShowRowTotal = u"ShowRowTotal";
inline constexpr QStringView ShowText = u"ShowText";
inline constexpr QStringView Stretched = u"Stretched";
inline constexpr QStringView StretchMode = u"StretchMode";
inline constexpr QStringView Style = u"Style";
inline constexpr QStringView Text = u"Text";
inline constexpr QStringView Time = u"Time";
inline constexpr QStringView TitleBeforeHeader = u"TitleBeforeHeader";
inline constexpr QStringView Top = u"Top";
inline constexpr QStringView VAlign = u"VAlign";
inline constexpr QStringView Value = u"Value";
// Visible and Stretched are spelled the same in the flag table of BandOptions, which reads them
// from its own strings.
inline constexpr QStringView Visible = u"Visible";
inline constexpr QStringView Width = u"Width";
inline constexpr QStringView WordWrap = u"WordWrap";

} // namespace report::attr
