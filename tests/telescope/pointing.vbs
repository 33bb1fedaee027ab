Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Function Position()
    Position = telescope.GetTelescopePos(0) & " " & telescope.GetTelescopePos(1) & " " & _
               telescope.GetTelescopePos(2)
End Function

Set station = CreateObject("KorvexSim.Station")
Set telescope = CreateObject("KorvexTelescope.Telescope")

telescope.AddPos "Too early"
Check "the name before home is known", telescope.GetPosName(1), ""
Check "Home", telescope.Home, 1

telescope.SetTelescopePos 0, 5
telescope.SetTelescopePos 1, -5
telescope.SetTelescopePos 2, 40
telescope.AddPos "Sun"
Check "the command", telescope.Dispatch("Home"), 1
Check "home", Position(), "0 0 0"
Check "Move", telescope.Move("Sun"), 1
Check "the stored position", Position(), "5 -5 40"

Set optimizer = CreateObject("KorvexTelescope.ZephOptimize")
Check "SearchLight", optimizer.SearchLight, 1

station.WriteSetting "SignalOptimize", "NumSteppers", "2"
station.WriteSetting "SignalOptimize", "Stepper1", "Teles_horizontal"
station.WriteSetting "SignalOptimize", "Stepper2", "Teles_vertical"
Check "MoveAndOptimize", telescope.MoveAndOptimize("Sun"), 1
telescope.Home
telescope.Move "Sun"
Check "the peak", Position(), "20 -15 40"
WScript.Echo "Done."
