Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set workspace = CreateObject("KorvexSim.SpectraWorkspace")
Set spectrum = workspace.CreateSpectrum("dark")
Check "the name", spectrum.Name, "dark"

Set list = CreateObject("KorvexSim.NumberList")
list.Add 4
list.Add -2.5
spectrum.Data = list
spectrum.Site = "Roof"
workspace.ActiveSpectrum = spectrum

Set active = CreateObject("KorvexSim.SpectraWorkspace").ActiveSpectrum
Check "the site", active.Site, "Roof"
Check "the count", active.Data.Count, 2
Check "the second value", active.Data.Item(1), -2.5
Check "the maximum", workspace.Spectra.GetItem("dark").DataMax, 4

' A script passes its variables by reference.
key = "dark"
Check "the spectrum of a key", workspace.Spectra.GetItem(key).Name, "dark"
spectrum.Series.Add list
Check "the number of series", spectrum.IndexBound, 2
Check "an absent spectrum", workspace.FindSpectrum("lamp") Is Nothing, True
WScript.Echo "Done."
