Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set tools = CreateObject("KorvexTools.ZephTools")
Set first = tools.GetNewSpectrum("")
Check "the automatic name", first.Name, "new 1"
Check "the channel count", first.NumChannels, 1024
tools.GetNewSpectrum "dark"
Check "the second spectrum", tools.GetSpectrumByIndex(1).Name, "dark"
Check "an absent spectrum", tools.GetSpectrum("lamp") Is Nothing, True

tools.CurrentSpectrum = tools.GetSpectrum("dark")
Check "the active spectrum", tools.CurrentSpectrum.Name, "dark"
WScript.Echo "Done."
