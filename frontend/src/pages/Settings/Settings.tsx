import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function SettingsPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.settings" />;
}
