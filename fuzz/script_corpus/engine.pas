var PageLine: Integer;
procedure MasterData1OnBeforePrint(Sender: TfrxComponent);
begin
  PageLine := <Line#> mod 25;
  if (PageLine = 1) and (<Line#> > 1) then Engine.NewPage;
  Set('Label', '''' + FormatFloat('0.00', 1.5) + '''');
  Report.Variables['x'] := Get('Label');
end;
begin
end.
