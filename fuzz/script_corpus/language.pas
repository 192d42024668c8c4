var
  Total: Integer;
  Rows: Integer = 25;
  Names: array[1..3] of String;
  Grid: array[0..2, 1..2] of Integer;
const
  Limit = $10;

function Twice(x: Integer): Integer;
begin
  Result := x * 2;
  if x > 100 then Exit(0);
end;

procedure Bump(var n: Integer; by: Integer = 1);
begin
  n := n + by;
end;

procedure Memo1OnBeforePrint(Sender: TfrxComponent);
var i: Integer; s: String;
begin
  for i := 1 to 3 do Names[i] := 'n' + IntToStr(i);
  s := 'abc'#13#10;
  case Length(s) of
    1..3: Total := 1;
    5: Total := 2;
  else
    Total := 3;
  end;
  while Total < Limit do Bump(Total, 2);
  repeat Dec(Total) until Total <= 0;
  with Obj do Font.Style := [fsBold, fsItalic];
  TfrxMemoView(Sender).Visible := (7 div 2 = 3) and not (5 mod 2 = 0) or (1.5 / 3 > 0);
  try
    Total := 1 div 0;
  except
    Total := -1;
  end;
  Grid[2, 1] := <T."F"> + Twice(Rows);
  if 3 in [1, 2..4] then Obj.Color := clRed else Obj.Color := $00FF00;
end;

begin
  Total := 0;
  Memo1OnBeforePrint(Obj);
end.
