import { StrictMode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { HashRouter } from 'react-router-dom';

import { i18n } from '../i18n';
import { LanguageProvider } from '../i18n/LanguageProvider';
import { AppLayout } from './AppLayout';
import { HostGoneNotice } from './HostGone';

export interface InitialLanguage {
  preference: string;
  language: string;
  systemLanguage: string;
}

export function App({ initialLanguage }: { initialLanguage: InitialLanguage }) {
  return (
    <StrictMode>
      <I18nextProvider i18n={i18n}>
        <LanguageProvider
          initialPreference={initialLanguage.preference}
          initialLanguage={initialLanguage.language}
          systemLanguage={initialLanguage.systemLanguage}
        >
          <HashRouter>
            <AppLayout />
          </HashRouter>
          <HostGoneNotice />
        </LanguageProvider>
      </I18nextProvider>
    </StrictMode>
  );
}
