#pragma once
// A grid of up to 36 x 36 cells, each on or off, laid over a picture: a left click toggles
// the cell under it, dragging with the button held sets every cell of the rectangle between
// the first cell and the pointer to the first cell's new state. A right double click
// spreads the window that holds the grid over the dialog it lives in, and back.
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

namespace tavix::paramdesk {

class CCellGridWnd final : public QWidget {
 public:
  static constexpr int kMaxCells = 36;
  static constexpr QRgb kOnColour = 0xFF8FC5FE;  // RGB(143, 197, 254)

  // Where the cells lie in a client area: cells of client / grid pixels (at least 1),
  // the last column and row reaching the client's right and bottom edges.
  struct Geometry {
    int rows = 12, columns = 16;
    int width = 0, height = 0;  // client size
    int CellWidth() const;
    int CellHeight() const;
    QRect Cell(int row, int column) const;
    // The cell under (x, y): false left of or above the grid and past its last whole
    // column or row.
    bool CellAt(int x, int y, int* row, int* column) const;
  };

  explicit CCellGridWnd(QWidget* parent = nullptr);
  ~CCellGridWnd() override;

  void SetOffColour(uint8_t red, uint8_t green, uint8_t blue);
  QRgb OffColour() const { return offColour_; }
  // Both 1..36, else 0 and nothing changes.
  int SetGridSize(int16_t rows, int16_t columns);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Ignored outside 0..35.
  void SetCell(int row, int column, int32_t value);
  // 0 outside 0..35.
  int32_t GetCell(int row, int column) const;
  Geometry CurrentGeometry() const;
  // Over a live picture the cells are painted see-through, the white borders kept.
  void SetTranslucent(bool on);
  bool FullScreen() const { return fullScreen_; }
  void ToggleFullScreen();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::array<int32_t, kMaxCells * kMaxCells> cells_{};
  int rows_ = 12;
  int columns_ = 16;
  QRgb offColour_ = 0xFF404040;  // RGB(64, 64, 64)
  int dragRow_ = -1, dragColumn_ = -1;
  int32_t dragValue_ = 0;
  bool dragging_ = false;
  bool fullScreen_ = false;
  bool translucent_ = false;
  QRect savedGeometry_;
};

}  // namespace tavix::paramdesk
